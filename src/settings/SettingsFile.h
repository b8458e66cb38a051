#pragma once

#include "core/ProfileFile.h"
#include "dictionary/Dictionary.h"
#include "settings/Params.h"
#include "settings/RecognitionSettings.h"
#include "settings/ServiceSettings.h"
#include "settings/ShortcutKeys.h"
#include "settings/SpeechSettings.h"
#include "settings/WritingSettings.h"

#include <QRect>
#include <QString>

#include <optional>

class HttpClient;

// The settings file: every section and key name, the fixed orders in which the values are read
// and written, and the password rule (protected on save, opened on load). Reading never creates
// the file; each save is one write that the file gets whole or not at all, and creates the
// file's folder when it is missing (see IniAccess).
class SettingsFile {
public:
    // The password as the file holds it.
    struct StoredPassword {
        QString stored;               // the value in the file, protected or (from an earlier version) plain
        std::optional<QString> plain; // nothing when a protected value cannot be opened
    };

    // How the program sits on the desktop (section "Desktop"): it keeps running in the tray when
    // the window is closed, it starts with the desktop session in the tray, and a translated
    // selection goes to the window instead of the popup. All off unless the key says 1. Its page
    // also holds whether texts handed back to other programs are kept, which the [History] section
    // stores (HandedTexts) and HistoryOptions reads.
    struct DesktopOptions {
        bool KeepInTray = false;
        bool StartInTray = false;
        bool SelectionToWindow = false;
        bool KeepHandedTexts = false;

        bool operator==(const DesktopOptions&) const = default;
    };

    // What the options dialog saves: its controls, and the password only when it was changed.
    struct Options {
        bool AutoPaste = false;
        bool AutoCopy = false;
        QString DisplayLanguage;
        QString Digits;                        // written once it is chosen or was stored
        std::optional<bool> DirectionFromText; // nothing: not written, the stored value stays
        bool NoProxy = true;
        QString Address;
        QString Port;
        QString UserName;
        std::optional<QString> NewPassword; // nothing: the stored value is written back unchanged
        QString WebAddress;
        ServiceSettings::Options Services;
        DictionaryConfig Dictionary; // its limits are not stored
        SpeechSettings::Options Speech;
        std::optional<ShortcutKeys> Shortcuts;           // nothing: the section is not written
        std::optional<RecognitionOptions> Recognition;   // nothing: the section is not written
        std::optional<DesktopOptions> Desktop;           // nothing: the [Desktop] section is not written
        std::optional<WritingSettings::Options> Writing; // nothing: not written
    };

    explicit SettingsFile(QString fileName);

    DesktopOptions LoadDesktop() const;

    // Where the settings live, decided once at start: "Zarnovel.ini" beside the program when it
    // is there (a portable copy), else in the user's configuration folder,
    // $XDG_CONFIG_HOME/Zarnovel/ (by default ~/.config/Zarnovel/). Whether the program's folder may
    // be written does not count: root may write /usr/bin, yet the settings are still root's own.
    static QString DefaultPath(const QString& programFolder);
    const QString& fileName() const { return m_fileName; }

    // The settings record, eleven reads in a fixed order. The password comes back plain, empty
    // when it cannot be opened; a missing or empty web address is the service's https:// one.
    TParams Load() const;
    // The interface language and digits alone, read as the program starts.
    struct LanguageChoice {
        QString DisplayLanguage;
        QString Digits;
    };
    LanguageChoice LoadLanguage() const;
    StoredPassword LoadPassword() const;

    // The nine values of the options dialog in their fixed order (DirectionFromText after
    // DisplayLanguage when it is given), then the [Service], [Dictionary] and [Speech] sections, and
    // [Shortcuts] when it is given. A new password is protected; one that is kept goes back as stored, unless
    // it is a plain one of an earlier version, which is protected now. Throws AppException when the file or
    // the password key cannot be written, and when the password's protected form would not fit
    // (PasswordFits); the file then stays as it was.
    void SaveOptions(const Options& options) const;
    void SaveDirection(TranslationDirection direction) const;

    // The main window's place and its panes' text size (section "Window"). Values that are missing
    // or not numbers read as 0: an empty geometry and a text size of 0 mean nothing is stored.
    struct WindowPlace {
        QRect Geometry; // the client area in the normal (not maximised) state
        bool Maximized = false;
        int TextSize = 0; // pixels

        bool operator==(const WindowPlace&) const = default;
    };
    WindowPlace LoadWindowPlace() const;
    // One write of all values; throws AppException like the other saves.
    void SaveWindowPlace(const WindowPlace& place) const;

    // The offline dictionary (section "Dictionary"): Enabled, whether the window looks short texts
    // up; Servers, dict:// addresses separated by commas, tried in order; Databases, the
    // English-to-Arabic database, a comma, the Arabic-to-English one. A missing or blank value, or
    // a blank part of one, keeps the default; an Enabled that is no number reads as on.
    DictionaryConfig LoadDictionary() const;

    // The global shortcuts (section "Shortcuts", see ShortcutKeys).
    ShortcutKeys LoadShortcuts() const;

    // The history's options (section "History"). A missing key, or a limit that is no number
    // from 1 up, reads as the default.
    struct HistoryOptions {
        static constexpr int DefaultLimit = 10000;
        static constexpr int MaxLimit = 1000000;
        bool Keep = true;
        int Limit = DefaultLimit;
        bool RestorePanes = true;
        // Texts that other programs have translated and handed back over the bus (written with
        // the desktop's options, see DesktopOptions).
        bool KeepHandedTexts = false;

        bool operator==(const HistoryOptions&) const = default;
    };
    HistoryOptions LoadHistory() const;
    // One write of the three values; throws AppException like the other saves.
    void SaveHistory(const HistoryOptions& options) const;

    // False when the protected form of `plain` would not fit in one value of the file.
    static bool PasswordFits(const QString& plain);
    // True for a whole number (as ApplyProxy reads it) outside 1 to 65535.
    static bool PortOutOfRange(const QString& port);

    // Hands the proxy of `params` to the client, or clears the client's proxy when NoProxy is set.
    // A port text that is not an integer throws AppException("'<port>' is not a valid integer
    // value"), one outside 1 to 65535 AppException("'<port>' is not a port number from 1 to
    // 65535"), before the client is touched, so it keeps its previous proxy settings.
    static void ApplyProxy(const TParams& params, HttpClient& http);

private:
    static QList<ProfileFile::Entry> DictionaryEntries(const DictionaryConfig& config);
    static QList<ProfileFile::Entry> DesktopEntries(const std::optional<DesktopOptions>& options);
    QString StoredForm(const std::optional<QString>& newPassword) const;

    QString m_fileName;
};
