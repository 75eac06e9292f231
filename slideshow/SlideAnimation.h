// The sliding animation of a switch, run on a short-lived thread of its own.
#pragma once

class SlideView;

// Starts one animation: "next" slides the old picture out to the left and the current
// one in from the right, otherwise the other way. The thread holds a reference to the
// view and to this library until it ends. False when no thread could be started.
bool StartSlideAnimation(SlideView* view, bool next);
