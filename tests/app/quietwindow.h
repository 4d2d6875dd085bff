#pragma once
// The main window as the tests build it: no start-up on show (the test runs it), no first menu
// opened, no macro server.
#include "app/keldormain.h"

inline TKeldorMain::Options quietWindow()
{
    TKeldorMain::Options o;
    o.startupOnShow = false;
    o.openFirstMenu = false;
    o.serveMacros = false;
    return o;
}
