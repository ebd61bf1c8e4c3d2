// Playing what a typing or mouse call queued: the journal playback hook hands the events
// to the desktop one by one while the test thread yields until the hook has removed
// itself after the last one.
#pragma once

namespace wr {

// Plays the key queue (nothing when it is empty) and empties it.
void play_keys();
// Plays the mouse script set up in the library's mouse player.
void play_mouse();
// The desktop took the journal away (the user's cancel chord): the playback is over.
void playback_cancelled();

}  // namespace wr
