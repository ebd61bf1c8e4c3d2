/* What the layer adds beside the Win32 subset about the calling thread's tie to its desktop.
 * Win32 has no desktop that can go away under a running program; here the desktop is a
 * process, and a program that drives others (the GUI-control library) must tell its loss
 * from a window that is merely missing. */
#ifndef W32_DESKTOP_LINK_H
#define W32_DESKTOP_LINK_H

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when the calling thread was connected to a desktop and that desktop has gone (ended or
 * closed the connection), else 0. Takes whatever frames have arrived, without waiting. */
int w32_desktop_lost(void);

#ifdef __cplusplus
}
#endif

#endif /* W32_DESKTOP_LINK_H */
