// Playing what a typing or mouse call queued: the journal playback hook hands the events
// to the desktop one by one while the test thread yields until the hook has removed
// itself after the last one.
#pragma once

namespace wr {

// Plays the key queue (nothing when it is empty) and empties it. 0, or -1 when the playback
// did not reach its end (reported; under error mode 1 the test has ended).
short play_keys();
// Plays the mouse script set up in the library's mouse player; 0 or -1 as play_keys.
short play_mouse();
// The desktop took the journal away (the user's cancel chord, or a hook that did not
// answer in time): the playback is over, unfinished.
void playback_cancelled();

}  // namespace wr
