#pragma once
// SIGINT and SIGTERM end a run in order: the signal is only noted, and gets
// back its default action, so that a second one ends the process at once. The
// run stops at its next step and removes what it made in the temporary folder;
// then the process ends by the same signal.
namespace dtm::frame {

// Notes SIGINT and SIGTERM from now on; one that the process was started with
// ignored stays ignored. A blocking read of the script is cut short by them.
void NoteEndingSignals();
// The signal noted; 0 when none came.
int EndingSignal();
// Ends the process by the signal noted, with its default action; returns
// when none was noted.
void EndByNotedSignal();

}  // namespace dtm::frame
