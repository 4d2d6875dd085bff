#pragma once
// An optional capability of an interaction: a one-line prompt whose edit takes only an integer
// (digits and "-"). ShowInputInteger uses it when the installed interaction offers it and
// falls back to the plain text prompt otherwise; either way the text is read as an integer.
#include "platform/interaction.h"

namespace mv {

class IntegerInput {
public:
    virtual ~IntegerInput() = default;
    // Returns true and sets *value to the typed text on OK; false on cancel.
    virtual bool inputInteger(const InputRequest &request, QString *value) = 0;
};

} // namespace mv
