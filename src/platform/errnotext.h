#pragma once
// What an operating-system error number means, said in Hungarian for the program's messages:
// the words, then the error's symbolic name in brackets for whoever reports it on ("nem érhető
// el zárolás (ENOLCK)"). The system's own texts are English and never reach a message.
#include <QString>

namespace mv {

QString systemErrorText(int err);

} // namespace mv
