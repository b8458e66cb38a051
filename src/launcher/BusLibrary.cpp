/*
 * Loads libdbus at run time and fills a table of its functions. Open does this once and remembers
 * the outcome, so a failed attempt is not repeated by later calls.
 */
#include "launcher/BusLibrary.h"

#include <dlfcn.h>

namespace {

template <class Function> bool find(void* library, const char* name, Function& function) {
    // The cast takes its type from the member passed in, so name and member must belong together;
    // the compiler cannot check that.
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

bool findAll(void* library, BusLibrary& bus) {
    // Stops at the first function not found, leaving the rest of the table unfilled; Open does not
    // hand out such a table.
    return find(library, "dbus_connection_set_change_sigpipe", bus.connection_set_change_sigpipe) &&
           find(library, "dbus_error_init", bus.error_init) &&
           find(library, "dbus_error_free", bus.error_free) &&
           find(library, "dbus_error_has_name", bus.error_has_name) &&
           find(library, "dbus_bus_get_private", bus.bus_get_private) &&
           find(library, "dbus_connection_set_exit_on_disconnect", bus.connection_set_exit_on_disconnect) &&
           find(library, "dbus_connection_close", bus.connection_close) &&
           find(library, "dbus_connection_unref", bus.connection_unref) &&
           find(library, "dbus_message_new_method_call", bus.message_new_method_call) &&
           find(library, "dbus_message_set_auto_start", bus.message_set_auto_start) &&
           find(library, "dbus_connection_send_with_reply_and_block",
                bus.connection_send_with_reply_and_block) &&
           find(library, "dbus_message_unref", bus.message_unref);
}

} // namespace

// Plain statics, set on the first call (one thread): a guarded one would need the C++ library.
const BusLibrary* BusLibrary::Open() {
    static BusLibrary bus;
    static enum { Untried, Found, Missing } state = Untried;
    if (state == Untried) {
        void* library = ::dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
        // The handle is tested first because dlsym with a null handle searches the program's
        // global symbols instead of failing. It is not closed, since the table's pointers lead
        // into the library.
        state = library && findAll(library, bus) ? Found : Missing;
    }
    return state == Found ? &bus : nullptr;
}
