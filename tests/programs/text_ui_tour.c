/*
 * text_ui_tour.c - a test program that walks a text-UI utility end to end: it selects the
 * main menu by its title, classifies it and reads its highlighted item, opens the file list
 * and positions on an item that needs scrolling, marks two items, opens the settings form,
 * moves to a field by its label, sets one field by typing and one by cycling its values,
 * and escapes back to the menu, answering the confirmation with the catalogue's answer word.
 *
 * Each step logs one line "step NAME: RESULT". A step that finds something other than it
 * expects logs the difference and ends the program with status 1; a library failure ends it
 * through the library (error mode 1). Run with /SLAVE=... and /LOG=...; the slave shows the
 * utility. More tours are added as further functions called from main.
 */
#include <stdio.h>
#include <string.h>

#include <tqmaster.h>

static void expect_number(const char *step, long found, long wanted) {
    tqLogComment("step %s: %ld\n", step, found);
    if (found != wanted) {
        tqLogError("%s: found %ld, expected %ld", step, found, wanted);
        tqMasterQuit(1);
    }
}

static void expect_text(const char *step, const char *found, const char *wanted) {
    tqLogComment("step %s: %s\n", step, found ? found : "(null)");
    if (!found || strcmp(found, wanted) != 0) {
        tqLogError("%s: found \"%s\", expected \"%s\"", step, found ? found : "(null)", wanted);
        tqMasterQuit(1);
    }
}

/* The main menu, the file list and its marks. */
static void tour_lists(void) {
    char text[TQ_PORTAL_TEXT_MAX + 1];
    expect_number("select main menu", tqCheckPortalTitle("Main Menu"), 0);
    expect_number("main menu is a menu", IsMenu(), 1);
    expect_number("main menu is no data list", IsDataList(), 0);
    expect_number("read highlighted item", tqGetReverseVideoText("Main Menu", text), 0);
    expect_text("highlighted item", text, "Files");
    expect_number("open file list", tqSelectList("Main Menu", "Files"), 0);
    expect_number("file list is a data list", IsDataList(), 1);
    expect_number("position on scrolled item", tqPositionList("Files", "FILE25.TXT"), 0);
    expect_number("read scrolled item", tqGetReverseVideoText("Files", text), 0);
    expect_text("scrolled item", text, "FILE25.TXT");
    expect_number("mark two items", tqMark("Files", "FILE03.TXT", "FILE25.TXT", NULL), 0);
    expect_number("first mark kept", tqListItemIsMarked("Files", "FILE03.TXT"), 1);
    expect_number("unmarked item", tqListItemIsMarked("Files", "FILE04.TXT"), 0);
    expect_number("list has marks", tqListHasMarkedItems("Files"), 1);
    expect_number("leave file list", tqEscapePortal("Files"), 0);
}

/* The settings form: a typed field, a cycled field, and the confirmation on leaving it. */
static void tour_form(void) {
    char text[TQ_PORTAL_TEXT_MAX + 1];
    expect_number("open settings", tqSelectList("Main Menu", "Settings"), 0);
    expect_number("settings is a data form", IsDataForm(), 1);
    expect_number("move to field", tqPutCursorAtField("Settings", "Mode:"), 0);
    expect_number("read field label", tqGetCurrentFieldLabel("Settings", text), 0);
    expect_text("field label", text, "Mode:");
    expect_number("type field", tqSetFieldValue("Settings", "Name:", "Tarquill", "Tarquill"), 0);
    expect_number("cycle field", tqSetFieldValue("Settings", "Mode:", "Off", "Off"), 0);
    expect_number("read typed field", tqGetFieldValue("Settings", "Name:", text), 0);
    expect_text("typed field", text, "Tarquill");
    expect_number("read cycled field", tqGetFieldValue("Settings", "Mode:", text), 0);
    expect_text("cycled field", text, "Off");
    expect_number("escape and confirm", tqEscapePortal("Settings"), 0);
    expect_number("back at main menu", tqCheckPortalTitle("Main Menu"), 0);
}

int main(int argc, char **argv) {
    if (MyMasterInit(argc, argv, NULL, "text_ui_tour\nWalks a text-UI utility.\n") != 0) return 8;
    expect_number("install hook", tqInstallScreenHook(FormityHook), 0);
    tour_lists();
    tour_form();
    tqLogComment("tour done\n");
    tqMasterQuit(0);
    return 0;
}
