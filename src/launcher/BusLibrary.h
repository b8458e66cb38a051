#pragma once

#include <dbus/dbus.h>

// libdbus, opened when a running window is to be asked and not before: the command line's start
// then loads the C library alone. Each member is the libdbus function of the same name.
struct BusLibrary {
    decltype(&dbus_connection_set_change_sigpipe) connection_set_change_sigpipe;
    decltype(&dbus_error_init) error_init;
    decltype(&dbus_error_free) error_free;
    decltype(&dbus_error_has_name) error_has_name;
    decltype(&dbus_bus_get_private) bus_get_private;
    decltype(&dbus_connection_set_exit_on_disconnect) connection_set_exit_on_disconnect;
    decltype(&dbus_connection_close) connection_close;
    decltype(&dbus_connection_unref) connection_unref;
    decltype(&dbus_message_new_method_call) message_new_method_call;
    decltype(&dbus_message_set_auto_start) message_set_auto_start;
    decltype(&dbus_connection_send_with_reply_and_block) connection_send_with_reply_and_block;
    decltype(&dbus_message_unref) message_unref;

    // The library with every function found, or nullptr when it or one of them is missing (then
    // no window can be asked, and the window that starts tells what is missing).
    static const BusLibrary* Open();
};
