#pragma once

#include <atomic>
#include <string>

// Set once a login-state alert ("logged in elsewhere", "not logged in") was
// shown in this run; from then on such replies are dropped without another
// alert. Shared by both request layers; main thread in practice, atomic to be
// safe. A new login clears it (so the end of that session is told too).
extern std::atomic<bool> g_loginAlertShown;

// The login-state alert: unless one was shown already, sets the flag and
// shows a ZVUIAlertView with the text of the message key and the single
// button "Sure", whose tap logs the user out.
void ZVShowLoginStateAlert(const std::string& messageKey);
// The same alert whether or not one was shown; the flag stays as it is.
void ZVShowLoginStateAlertAlways(const std::string& messageKey);
