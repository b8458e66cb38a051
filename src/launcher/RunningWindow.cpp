#include "launcher/RunningWindow.h"

#include "bus/BusNames.h"

#include <dbus/dbus.h>

#include <cstdio>
#include <cstring>

namespace {
// As the window's own start waits: a window that does not answer in this time is taken as gone.
constexpr int AnswerTimeoutMs = 5000;

bool NamesNoWindow(const DBusError& error) {
    return dbus_error_has_name(&error, DBUS_ERROR_SERVICE_UNKNOWN) ||
           dbus_error_has_name(&error, DBUS_ERROR_NAME_HAS_NO_OWNER);
}

// The call on an open connection. The window is not started by the bus: that is this program's
// part, so that it gets the display and the arguments.
RunningWindow::Answer Call(DBusConnection* bus, const char* method) {
    DBusMessage* call =
        dbus_message_new_method_call(BusNames::Service, BusNames::Path, BusNames::Interface, method);
    if (!call)
        return RunningWindow::Answer::NoWindow;
    dbus_message_set_auto_start(call, false);
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, AnswerTimeoutMs, &error);
    dbus_message_unref(call);
    if (reply) {
        dbus_message_unref(reply);
        return RunningWindow::Answer::Done;
    }
    const RunningWindow::Answer answer =
        NamesNoWindow(error) ? RunningWindow::Answer::NoWindow : RunningWindow::Answer::Refused;
    if (answer == RunningWindow::Answer::Refused)
        std::fprintf(stderr, "zarnovel: %s\n", error.message ? error.message : error.name);
    dbus_error_free(&error);
    return answer;
}
} // namespace

RunningWindow::Answer RunningWindow::Ask(const char* method) {
    // The program that follows keeps its own way with a closed pipe.
    dbus_connection_set_change_sigpipe(false);
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    dbus_error_free(&error);
    if (!bus)
        return Answer::NoWindow;
    dbus_connection_set_exit_on_disconnect(bus, false);
    const Answer answer = Call(bus, method);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return answer;
}
