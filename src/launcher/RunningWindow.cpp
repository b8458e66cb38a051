#include "launcher/RunningWindow.h"

#include "bus/BusNames.h"
#include "launcher/BusLibrary.h"

#include <cstdio>
#include <cstring>

namespace {
// As the window's own start waits: a window that does not answer in this time is taken as gone.
constexpr int AnswerTimeoutMs = 5000;

bool NamesNoWindow(const BusLibrary& dbus, const DBusError& error) {
    return dbus.error_has_name(&error, DBUS_ERROR_SERVICE_UNKNOWN) ||
           dbus.error_has_name(&error, DBUS_ERROR_NAME_HAS_NO_OWNER);
}

// The call on an open connection. The window is not started by the bus: that is this program's
// part, so that it gets the display and the arguments.
RunningWindow::Answer Call(const BusLibrary& dbus, DBusConnection* bus, const char* method) {
    DBusMessage* call =
        dbus.message_new_method_call(BusNames::Service, BusNames::Path, BusNames::Interface, method);
    if (!call)
        return RunningWindow::Answer::NoWindow;
    dbus.message_set_auto_start(call, false);
    DBusError error;
    dbus.error_init(&error);
    DBusMessage* reply = dbus.connection_send_with_reply_and_block(bus, call, AnswerTimeoutMs, &error);
    dbus.message_unref(call);
    if (reply) {
        dbus.message_unref(reply);
        return RunningWindow::Answer::Done;
    }
    const RunningWindow::Answer answer =
        NamesNoWindow(dbus, error) ? RunningWindow::Answer::NoWindow : RunningWindow::Answer::Refused;
    if (answer == RunningWindow::Answer::Refused)
        std::fprintf(stderr, "zarnovel: %s\n", error.message ? error.message : error.name);
    dbus.error_free(&error);
    return answer;
}
} // namespace

RunningWindow::Answer RunningWindow::Ask(const char* method) {
    const BusLibrary* library = BusLibrary::Open();
    if (!library)
        return Answer::NoWindow;
    const BusLibrary& dbus = *library;
    // The program that follows keeps its own way with a closed pipe.
    dbus.connection_set_change_sigpipe(false);
    DBusError error;
    dbus.error_init(&error);
    DBusConnection* bus = dbus.bus_get_private(DBUS_BUS_SESSION, &error);
    dbus.error_free(&error);
    if (!bus)
        return Answer::NoWindow;
    dbus.connection_set_exit_on_disconnect(bus, false);
    const Answer answer = Call(dbus, bus, method);
    dbus.connection_close(bus);
    dbus.connection_unref(bus);
    return answer;
}
