/*
 * Grabs keys on the root window over an xcb connection of its own and reports their presses as
 * activated. Open makes the connection; Bind drops the old grabs, has GrabKey try each binding and
 * records the result; the socket notifier then calls ReadEvents, which passes presses to
 * KeyPressed. m_grabs links the two halves: GrabKey adds what the server granted, UngrabAll
 * releases it, and KeyPressed finds the command in it. m_keyDown, the key code that last started a
 * command, holds back its repeats until a key is released.
 */
#include "desktop/X11KeyGrab.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
// The XKB header names a member "explicit", a word of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>

namespace {

constexpr quint32 NumLockSym = 0xff7f;
constexpr quint8 BadAccess = 10;
// The modifiers that tell one shortcut from another. Caps Lock and NumLock are left out, so
// KeyPressed ignores them.
constexpr quint16 ShortcutModifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

struct NamedKey {
    int qtKey;
    quint32 keySym;
};

constexpr NamedKey NamedKeys[] = {
    {Qt::Key_Space, 0x20},       {Qt::Key_Escape, 0xff1b}, {Qt::Key_Tab, 0xff09},
    {Qt::Key_Backspace, 0xff08}, {Qt::Key_Return, 0xff0d}, {Qt::Key_Enter, 0xff8d},
    {Qt::Key_Insert, 0xff63},    {Qt::Key_Delete, 0xffff}, {Qt::Key_Pause, 0xff13},
    {Qt::Key_Print, 0xff61},     {Qt::Key_Home, 0xff50},   {Qt::Key_End, 0xff57},
    {Qt::Key_Left, 0xff51},      {Qt::Key_Up, 0xff52},     {Qt::Key_Right, 0xff53},
    {Qt::Key_Down, 0xff54},      {Qt::Key_PageUp, 0xff55}, {Qt::Key_PageDown, 0xff56},
};

// Key repeats come as presses alone, so that a held shortcut starts its command once.
void AskDetectableRepeat(xcb_connection_t* connection) {
    // The extension has to be enabled before its flags can be set. Without XKB the replies are
    // null, which free accepts, and repeats then come with releases between them.
    free(xcb_xkb_use_extension_reply(connection, xcb_xkb_use_extension(connection, 1, 0), nullptr));
    const quint32 flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    free(xcb_xkb_per_client_flags_reply(
        connection, xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0),
        nullptr));
}

} // namespace

std::unique_ptr<X11KeyGrab> X11KeyGrab::Open(const QByteArray& display) {
    // xcb_connect gives a connection object even when it fails, so that path disconnects too. An
    // empty name lets xcb use DISPLAY.
    xcb_connection_t* connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    AskDetectableRepeat(connection);
    return std::unique_ptr<X11KeyGrab>(new X11KeyGrab(connection, screen->root));
}

X11KeyGrab::X11KeyGrab(xcb_connection_t* connection, quint32 root)
    : m_connection(connection), m_root(root), m_symbols(xcb_key_symbols_alloc(connection)),
      m_notifier(
          std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read)) {
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11KeyGrab::ReadEvents);
}

X11KeyGrab::~X11KeyGrab() {
    // The notifier goes first, as it watches the socket that xcb_disconnect closes.
    m_notifier.reset();
    xcb_key_symbols_free(m_symbols);
    xcb_disconnect(m_connection);
}

quint32 X11KeyGrab::KeySym(int qtKey) {
    // Key_A gives 0x61, the small a, and Key_F5 gives 0xffbe + 4 = 0xffc2. A key that no rule
    // below covers gives 0, which GrabKey reports as Invalid.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return quint32(qtKey - Qt::Key_A + 'a');
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return quint32(0xffbe + qtKey - Qt::Key_F1);
    for (const NamedKey& named : NamedKeys)
        if (named.qtKey == qtKey)
            return named.keySym;
    // Digits and Latin-1 signs: Qt's code is the character, the keysym its lower case.
    if ((qtKey > 0x20 && qtKey < 0x7f) || (qtKey >= 0xa0 && qtKey <= 0xff))
        return QChar(qtKey).toLower().unicode();
    return 0;
}

quint16 X11KeyGrab::ModifierMask(Qt::KeyboardModifiers modifiers) {
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

void X11KeyGrab::Bind(const QList<ShortcutBinding>& bindings) {
    UngrabAll();
    // Kept for ReadEvents, which binds the same list again when the keyboard mapping changes.
    m_bindings = bindings;
    m_status.clear();
    for (const ShortcutBinding& binding : bindings)
        m_status[int(binding.command)] = {GrabKey(binding), {}};
    xcb_flush(m_connection);
    // The replies read while grabbing may have queued events that the socket no longer signals.
    ReadEvents();
    emit statusChanged();
}

ShortcutStatus X11KeyGrab::Status(DesktopCommand command) const {
    return m_status.value(int(command));
}

// The mask of the modifier that NumLock sets on this keyboard, usually Mod2.
quint16 X11KeyGrab::NumLockMask() const {
    xcb_get_modifier_mapping_reply_t* mapping =
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
    if (!mapping)
        return 0;
    quint16 mask = 0;
    xcb_keycode_t* numLock = xcb_key_symbols_get_keycode(m_symbols, NumLockSym);
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping);
    // The mapping is eight rows of keycodes_per_modifier codes, and the row number is the
    // modifier's bit. With two codes a row, NumLock at index 8 is in row 4: 1 << 4 = 0x10, which
    // is Mod2.
    for (int modifier = 0; modifier < 8 && numLock; ++modifier)
        for (int i = 0; i < mapping->keycodes_per_modifier; ++i)
            for (const xcb_keycode_t* code = numLock; *code != XCB_NO_SYMBOL; ++code)
                if (codes[modifier * mapping->keycodes_per_modifier + i] == *code)
                    mask |= quint16(1 << modifier);
    free(numLock);
    free(mapping);
    return mask;
}

ShortcutState X11KeyGrab::GrabKey(const ShortcutBinding& binding) {
    if (binding.key.isEmpty())
        return ShortcutState::Off;
    const QKeyCombination combination = binding.key[0];
    const quint32 keySym = KeySym(combination.key());
    xcb_keycode_t* codes = keySym ? xcb_key_symbols_get_keycode(m_symbols, keySym) : nullptr;
    if (!codes || *codes == XCB_NO_SYMBOL) {
        free(codes);
        return ShortcutState::Invalid;
    }
    const quint16 modifiers = ModifierMask(combination.keyboardModifiers());
    const quint16 numLock = NumLockMask();
    // X matches a grab's modifiers exactly, so each lock state needs its own grab. Ctrl+Alt is
    // 0x0c; with Caps Lock as 0x02 and NumLock as 0x10 the four grabs are 0x0c, 0x0e, 0x1c and
    // 0x1e.
    QList<quint16> locks{0, XCB_MOD_MASK_LOCK};
    if (numLock)
        locks << numLock << quint16(numLock | XCB_MOD_MASK_LOCK);
    QList<Grab> made;
    bool held = false;
    for (const xcb_keycode_t* code = codes; *code != XCB_NO_SYMBOL; ++code)
        for (const quint16 lock : locks) {
            const Grab grab{binding.command, *code, quint16(modifiers | lock)};
            // Each request is checked at once, which waits for the server, because the status
            // returned below depends on its answer.
            xcb_generic_error_t* error = xcb_request_check(
                m_connection, xcb_grab_key_checked(m_connection, 1, m_root, grab.modifiers, grab.keyCode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            if (error) {
                held = held || error->error_code == BadAccess;
                free(error);
                continue;
            }
            made.append(grab);
        }
    free(codes);
    // One combination held elsewhere gives up the whole shortcut, and the grabs already made are
    // released, so that it does not work in some lock states only.
    if (held || made.isEmpty()) {
        for (const Grab& grab : made)
            xcb_ungrab_key(m_connection, grab.keyCode, m_root, grab.modifiers);
        return held ? ShortcutState::HeldByOther : ShortcutState::Invalid;
    }
    m_grabs += made;
    return ShortcutState::Bound;
}

void X11KeyGrab::UngrabAll() {
    for (const Grab& grab : std::as_const(m_grabs))
        xcb_ungrab_key(m_connection, grab.keyCode, m_root, grab.modifiers);
    m_grabs.clear();
    // The release of a key held now may not reach us once its grab is gone, and a code left here
    // would block its next press.
    m_keyDown = 0;
    xcb_flush(m_connection);
}

void X11KeyGrab::ReadEvents() {
    // The X server went away: its socket would signal for ever with nothing to read.
    if (xcb_connection_has_error(m_connection)) {
        m_notifier->setEnabled(false);
        return;
    }
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The top bit marks events that a client sent with SendEvent; it is no part of the type.
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS: {
            const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
            KeyPressed(press->detail, press->state);
            break;
        }
        case XCB_KEY_RELEASE:
            m_keyDown = 0;
            break;
        case XCB_MAPPING_NOTIFY: {
            // Another keyboard layout: the same keys may sit on other key codes now.
            xcb_refresh_keyboard_mapping(m_symbols, reinterpret_cast<xcb_mapping_notify_event_t*>(event));
            free(event);
            // Bind gets a copy, as it assigns to m_bindings. It calls ReadEvents itself, so the
            // rest of the queue is read there.
            Bind(QList<ShortcutBinding>(m_bindings));
            return;
        }
        default:
            break;
        }
        free(event);
    }
}

void X11KeyGrab::KeyPressed(quint8 keyCode, quint16 state) {
    if (keyCode == m_keyDown)
        return;
    // Lock bits are masked off on both sides: with NumLock on, Ctrl+Alt arrives as 0x1c, and 0x1c
    // & 0x4d = 0x0c equals the grab's own modifiers.
    for (const Grab& grab : std::as_const(m_grabs))
        if (grab.keyCode == keyCode && (grab.modifiers & ShortcutModifiers) == (state & ShortcutModifiers)) {
            // Set before the signal, so that repeats read while a slot runs are held back. The
            // loop ends right after it, as a slot may call Bind, which changes m_grabs.
            m_keyDown = keyCode;
            emit activated(grab.command);
            return;
        }
}
