/*
 * Notes a SIGINT or SIGTERM in a flag so the run can stop in order, then ends the process by that
 * same signal with its default action; nothing is noted until NoteEndingSignals installs the
 * handler.
 */
#include "frame/EndingSignal.h"

#include <signal.h>

#include <initializer_list>

namespace dtm::frame {

namespace {

volatile sig_atomic_t noted = 0;

void Note(int signal) { noted = signal; }

}  // namespace

void NoteEndingSignals() {
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction was {};
        if (::sigaction(signal, nullptr, &was) != 0 || was.sa_handler == SIG_IGN) continue;
        struct sigaction note {};
        note.sa_handler = Note;
        sigemptyset(&note.sa_mask);
        // No SA_RESTART: a read that waits for the script's next line ends.
        note.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &note, nullptr);
    }
}

int EndingSignal() { return noted; }

void EndByNotedSignal() {
    const int signal = noted;
    if (signal == 0) return;
    ::signal(signal, SIG_DFL);
    // Unblocked first, because a blocked signal would stay pending and raise would return without
    // ending the process.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
}

}  // namespace dtm::frame
