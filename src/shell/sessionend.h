#pragma once
// How a program ends when its user's session ends: the session sends SIGTERM (logout, shut-down),
// SIGHUP (the terminal it was started from goes) or SIGINT (Ctrl+C in that terminal), and
// without a handler each of them ends the process wherever it is.
//
// At start the program holds these signals back until its start-up work on the program folder
// (the recovery of an interrupted update or restore) is done, so a session that ends right then
// does not cut that work short. Afterwards a signal, or one that came while held, ends the
// message loop the ordinary way: the program's own code after the loop runs (the company is
// closed, the settings are saved).
//
// A message the start-up shows while the signals are held (a planted maintenance journal, a
// wait that was given up) would keep a logout waiting on its answer: a signal that comes then
// closes it unanswered, and the start goes no further than the work it had under way.
//
//   HoldSessionEndSignals()              first thing in main()
//   CloseHeldMessagesOnSessionEnd()      once the application object exists, while held
//   EndMessageLoopOnSessionEnd()         once the application object exists and the start-up work is done
//   SessionEndRequested()                a signal came
//   SessionEndPending()                  a signal came while held (a start that only waits looks)
namespace sessionend {

void HoldSessionEndSignals();
void CloseHeldMessagesOnSessionEnd();
void EndMessageLoopOnSessionEnd();
bool SessionEndRequested();
bool SessionEndPending();

} // namespace sessionend
