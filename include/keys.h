/*
 * keys.h - the vocabulary of test programs: key codes, shift bits, window state bits, mouse
 * operations and the status a passing test ends with.  Plain C, no declarations.
 *
 * A key code below 256 is the character itself.  Named keys start at 256.  The master's
 * keyboard table adds three ranges of 350 codes each: a key code plus KEY_ALT_BASE,
 * KEY_CTRL_BASE or KEY_SHIFT_BASE is that key with Alt, Ctrl or Shift held.  The GUI
 * library types the plain codes only (below 350).
 */
#ifndef TARQUILL_KEYS_H
#define TARQUILL_KEYS_H

/* Status passed to grMasterQuit by a test that passed. */
#define TQSUCCESS 0

/* ---- characters with names (the recorder writes these) ---------------------------- */
#define KEY_BACKSPACE 8
#define KEY_TAB 9
#define KEY_ENTER 10 /* the master types it as carriage return */
#define KEY_ESC 27

/* ---- named keys --------------------------------------------------------------------- */
#define KEY_F1 256
#define KEY_F2 257
#define KEY_F3 258
#define KEY_F4 259
#define KEY_F5 260
#define KEY_F6 261
#define KEY_F7 262
#define KEY_F8 263
#define KEY_F9 264
#define KEY_F10 265
#define KEY_F11 266
#define KEY_F12 267
#define KEY_INSERT 268
#define KEY_HOME 269
#define KEY_PGUP 270
#define KEY_DELETE 271
#define KEY_END 272
#define KEY_PGDN 273
#define KEY_UP 274
#define KEY_LEFT 275
#define KEY_DOWN 276
#define KEY_RIGHT 277
#define KEY_PRINTSCRN 278

/* Combinations that have a plain code of their own (the GUI key table plays them whole). */
#define KEY_SHIFT_TAB 306
#define KEY_ALT_TAB 307
#define KEY_ALT_SHIFT_TAB 308
#define KEY_ALT_SPACE 309
#define KEY_CTRL_ESC 346
#define KEY_ALT_ALONE 347 /* Alt pressed and released with no other key */

/* ---- modifier ranges of the master's keyboard table ------------------------------- */
#define KEY_ALT_BASE 350
#define KEY_CTRL_BASE 700
#define KEY_SHIFT_BASE 1050

/* Function keys with a modifier. */
#define KEY_ALT_F1 (KEY_ALT_BASE + KEY_F1)
#define KEY_ALT_F2 (KEY_ALT_BASE + KEY_F2)
#define KEY_ALT_F3 (KEY_ALT_BASE + KEY_F3)
#define KEY_ALT_F4 (KEY_ALT_BASE + KEY_F4)
#define KEY_ALT_F5 (KEY_ALT_BASE + KEY_F5)
#define KEY_ALT_F6 (KEY_ALT_BASE + KEY_F6)
#define KEY_ALT_F7 (KEY_ALT_BASE + KEY_F7)
#define KEY_ALT_F8 (KEY_ALT_BASE + KEY_F8)
#define KEY_ALT_F9 (KEY_ALT_BASE + KEY_F9)
#define KEY_ALT_F10 (KEY_ALT_BASE + KEY_F10) /* 615: leaves a text-UI utility */
#define KEY_ALT_F11 (KEY_ALT_BASE + KEY_F11)
#define KEY_ALT_F12 (KEY_ALT_BASE + KEY_F12)
#define KEY_CTRL_F1 (KEY_CTRL_BASE + KEY_F1)
#define KEY_CTRL_F2 (KEY_CTRL_BASE + KEY_F2)
#define KEY_CTRL_F3 (KEY_CTRL_BASE + KEY_F3)
#define KEY_CTRL_F4 (KEY_CTRL_BASE + KEY_F4)
#define KEY_CTRL_F5 (KEY_CTRL_BASE + KEY_F5)
#define KEY_CTRL_F6 (KEY_CTRL_BASE + KEY_F6)
#define KEY_CTRL_F7 (KEY_CTRL_BASE + KEY_F7)
#define KEY_CTRL_F8 (KEY_CTRL_BASE + KEY_F8)
#define KEY_CTRL_F9 (KEY_CTRL_BASE + KEY_F9)
#define KEY_CTRL_F10 (KEY_CTRL_BASE + KEY_F10)
#define KEY_CTRL_F11 (KEY_CTRL_BASE + KEY_F11)
#define KEY_CTRL_F12 (KEY_CTRL_BASE + KEY_F12)
#define KEY_SHIFT_F1 (KEY_SHIFT_BASE + KEY_F1)
#define KEY_SHIFT_F2 (KEY_SHIFT_BASE + KEY_F2)
#define KEY_SHIFT_F3 (KEY_SHIFT_BASE + KEY_F3)
#define KEY_SHIFT_F4 (KEY_SHIFT_BASE + KEY_F4)
#define KEY_SHIFT_F5 (KEY_SHIFT_BASE + KEY_F5)
#define KEY_SHIFT_F6 (KEY_SHIFT_BASE + KEY_F6)
#define KEY_SHIFT_F7 (KEY_SHIFT_BASE + KEY_F7)
#define KEY_SHIFT_F8 (KEY_SHIFT_BASE + KEY_F8)
#define KEY_SHIFT_F9 (KEY_SHIFT_BASE + KEY_F9)
#define KEY_SHIFT_F10 (KEY_SHIFT_BASE + KEY_F10)
#define KEY_SHIFT_F11 (KEY_SHIFT_BASE + KEY_F11)
#define KEY_SHIFT_F12 (KEY_SHIFT_BASE + KEY_F12)

/* Cursor keys with Ctrl. */
#define KEY_CTRL_HOME (KEY_CTRL_BASE + KEY_HOME)
#define KEY_CTRL_PGUP (KEY_CTRL_BASE + KEY_PGUP) /* 970: first item of a list */
#define KEY_CTRL_END (KEY_CTRL_BASE + KEY_END)
#define KEY_CTRL_PGDN (KEY_CTRL_BASE + KEY_PGDN) /* 973: last item of a list */
#define KEY_CTRL_LEFT (KEY_CTRL_BASE + KEY_LEFT)
#define KEY_CTRL_RIGHT (KEY_CTRL_BASE + KEY_RIGHT)
#define KEY_CTRL_PRINTSCRN (KEY_CTRL_BASE + KEY_PRINTSCRN)

/* Digits and the keys right of them with Alt. */
#define KEY_ALT_0 (KEY_ALT_BASE + '0')
#define KEY_ALT_1 (KEY_ALT_BASE + '1')
#define KEY_ALT_2 (KEY_ALT_BASE + '2')
#define KEY_ALT_3 (KEY_ALT_BASE + '3')
#define KEY_ALT_4 (KEY_ALT_BASE + '4')
#define KEY_ALT_5 (KEY_ALT_BASE + '5')
#define KEY_ALT_6 (KEY_ALT_BASE + '6')
#define KEY_ALT_7 (KEY_ALT_BASE + '7')
#define KEY_ALT_8 (KEY_ALT_BASE + '8')
#define KEY_ALT_9 (KEY_ALT_BASE + '9')
#define KEY_ALT_MINUS (KEY_ALT_BASE + '-')
#define KEY_ALT_EQUAL (KEY_ALT_BASE + '=')

/* Letters with Alt (the lower-case code; the table gives the upper-case code the same key). */
#define KEY_ALT_A (KEY_ALT_BASE + 'a')
#define KEY_ALT_B (KEY_ALT_BASE + 'b')
#define KEY_ALT_C (KEY_ALT_BASE + 'c')
#define KEY_ALT_D (KEY_ALT_BASE + 'd')
#define KEY_ALT_E (KEY_ALT_BASE + 'e')
#define KEY_ALT_F (KEY_ALT_BASE + 'f')
#define KEY_ALT_G (KEY_ALT_BASE + 'g')
#define KEY_ALT_H (KEY_ALT_BASE + 'h')
#define KEY_ALT_I (KEY_ALT_BASE + 'i')
#define KEY_ALT_J (KEY_ALT_BASE + 'j')
#define KEY_ALT_K (KEY_ALT_BASE + 'k')
#define KEY_ALT_L (KEY_ALT_BASE + 'l')
#define KEY_ALT_M (KEY_ALT_BASE + 'm')
#define KEY_ALT_N (KEY_ALT_BASE + 'n')
#define KEY_ALT_O (KEY_ALT_BASE + 'o')
#define KEY_ALT_P (KEY_ALT_BASE + 'p')
#define KEY_ALT_Q (KEY_ALT_BASE + 'q')
#define KEY_ALT_R (KEY_ALT_BASE + 'r')
#define KEY_ALT_S (KEY_ALT_BASE + 's')
#define KEY_ALT_T (KEY_ALT_BASE + 't')
#define KEY_ALT_U (KEY_ALT_BASE + 'u')
#define KEY_ALT_V (KEY_ALT_BASE + 'v')
#define KEY_ALT_W (KEY_ALT_BASE + 'w')
#define KEY_ALT_X (KEY_ALT_BASE + 'x')
#define KEY_ALT_Y (KEY_ALT_BASE + 'y')
#define KEY_ALT_Z (KEY_ALT_BASE + 'z')

/* ---- shift bits of the gr typing functions ---------------------------------------- */
/* (The tq functions take PC keyboard status bits instead: Shift 0x01, Ctrl 0x04, Alt 0x08.) */
#define SHIFT_ON 1
#define ALT_ON 2
#define CTRL_ON 4

/* ---- window state bits ---------------------------------------------------------------- */
#define VISIBLE_S 0x0001
#define INVISIBLE_S 0x0002
#define ICONIC_S 0x0004
#define ZOOMED_S 0x0008
#define RESTORED_S 0x0010
#define ENABLED_S 0x0020
#define DISABLED_S 0x0040
#define CHECKED_S 0x0080
#define UNCHECKED_S 0x0100
#define INDETERMINATE_S 0x0200

/* ---- mouse operations and drag buttons ------------------------------------------------ */
#define LEFTMOUSE_CLICK 2
#define LEFTMOUSE_DBLCLICK 4
#define MIDDLEMOUSE_CLICK 6
#define MIDDLEMOUSE_DBLCLICK 8
#define RIGHTMOUSE_CLICK 10
#define RIGHTMOUSE_DBLCLICK 12
#define LEFT_BUTTON 14
#define MIDDLE_BUTTON 15
#define RIGHT_BUTTON 16

#endif /* TARQUILL_KEYS_H */
