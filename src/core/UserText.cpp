/*
 * Serves texts by key from two layers: a replaceable map of handed-in texts, and the fixed English
 * wordings of the table. Get asks the handed-in map first and turns to English when that map has
 * nothing, or only an empty text, for the key. SetTexts swaps the whole first layer, and a
 * read-write lock keeps it apart from lookups running in other threads. The English map is built
 * from the table at the first lookup that needs it and never changes afterwards, so it is read
 * without the lock. Placeholders such as %1 come back unfilled from either layer.
 */
#include "core/UserText.h"

#include <QReadWriteLock>

namespace {

// Spaces at a text's ends do not survive a language file: the code joins the sentences.
const QList<UserText::Entry> Table = {
    {"strFailedToParse", "ERROR: Failed to parse translation results."},
    {"strConnectionClosed", "Internet Connection Closed."},
    {"strCancelled", "Translation cancelled."},
    {"strNotStarted", "Translation could not start."},
    {"strNoThread", "The system allows no further thread now; close some programs and try again."},
    {"strNotEnoughMemory", "Not enough memory for the answer."},
    {"strTranslationError", "The translation failed: %1 (%2)"},
    {"strNoServiceAddress", "The service address \"%1\" is not an https:// or http:// address of a server."},
    {"strAnswerSays", "The answer from %1 says: %2"},
    {"strNoAddressSet", "No address is set for %1: set one in Help > Options."},
    {"strAddressNotWeb",
     "The address of %1, \"%2\", is not an http:// or https:// address: correct it in Help > "
     "Options."},
    {"strWebService", "Web service"},
    {"strAsksToWait", "The service asks to wait %1 before the next request."},
    {"strTheProxy", "the proxy %1"},
    {"strTheServiceAt", "the service at %1"},
    {"strProxyCredentials", "The proxy wants a user name and password: check them in Help > Options."},
    {"strTooManyRequests", "The service gets too many requests from this address: try again later."},
    {"strTooManyRequestsWait",
     "The service gets too many requests from this address and asks to wait %1 before the next one."},
    {"strForbidden", "The service refuses requests from this address or program."},
    {"strAnswerThrough", "The answer through %1 was %2."},
    {"strAnswered", "%1 answered %2."},
    {"strClosedWithoutAnswer", "%1 closed the connection without an answer."},
    {"strRefusedBy", "Connection refused by %1."},
    {"strHostNotFoundProxy",
     "Host not found: %1. Check the network connection and the proxy address in Help > Options."},
    {"strHostNotFoundService",
     "Host not found: %1. Check the network connection and the service address in Help > Options."},
    {"strResetBy", "Connection reset by %1."},
    {"strTimedOut", "Timed out: %1"},
    {"strAnswerTooLarge", "Answer too large: %1"},
    {"strTunnelRefused", "%1 refused the tunnel to the service: %2."},
    {"strNothingSent", "Nothing was sent."},
    {"strNoTranslation", "The answer from %1 holds no translation."},
    {"strSecond", "%1 second"},
    {"strSeconds", "%1 seconds"},
    {"strMinute", "%1 minute"},
    {"strMinutes", "%1 minutes"},
    {"strHour", "%1 hour"},
    {"strHours", "%1 hours"},
    {"strExchangeTookLong", "The exchange with %1 did not end within %2 seconds."},
    {"strExchangeCancelled", "The exchange was cancelled."},
    {"strNoConnectionWithin", "No connection to %1 within %2 seconds."},
    {"strConnectionRefused", "Could not connect to %1: the connection was refused."},
    {"strHostOfNotFound", "Could not find the host of %1."},
    {"strCouldNotConnect", "Could not connect to %1: %2."},
    {"strNoAnswerFor", "No answer from %1 for %2 seconds."},
    {"strResetByServer", "The connection was reset by the server."},
    {"strClosedBeforeAnswer", "The connection closed before the whole answer arrived."},
    {"strExchangeFailed", "The exchange with the server failed: %1."},
    {"strLookUpBusy",
     "The host of %1 cannot be looked up now: %2 other names still wait for the name server."},
    {"strLookUpFailed", "The host of %1 cannot be looked up: %2."},
    {"strHandshakeClosed", "The connection closed during the secure handshake with %1."},
    {"strNoSecureConnection", "No secure connection with %1: %2."},
    {"strLineTooLong", "The server sent a status or header line longer than %1 characters."},
    {"strHeaderTooLarge", "The header lines of the answer from %1 are larger than %2 KiB."},
    {"strBodyTooLarge", "The answer from %1 is larger than %2."},
    {"strMiB", "%1 MiB"},
    {"strBytes", "%1 bytes"},
    {"strMalformedAnswer", "The server sent a malformed answer: %1."},
    {"strHeaderIncomplete", "The connection closed before the answer's header was complete."},
    {"strUntrusted", "The certificate of %1 cannot be trusted (%2)."},
    {"strUntrustedBecause", "The certificate of %1 cannot be trusted: %2 (%3)."},
    {"strCertExpired", "it has expired"},
    {"strCertNotYetValid", "it is not valid yet"},
    {"strCertOtherHost", "it was made for another host"},
    {"strCertSelfSigned", "it is self-signed"},
    {"strCertUnknownIssuer", "its issuer is unknown"},
    {"strDictCancelled", "The dictionary lookup was cancelled."},
    {"strDictTookLong", "The exchange with the dictionary server at %1 took longer than %2."},
    {"strDictNoConnection", "No connection to the dictionary server at %1 within %2."},
    {"strDictNoAnswer", "No answer from the dictionary server at %1 for %2."},
    {"strDictExchangeFailed", "The exchange with the dictionary server at %1 failed: %2."},
    {"strDictRefused", "No dictionary server at %1: the connection was refused."},
    {"strDictHostNotFound", "No dictionary server at %1: the host is not found."},
    {"strDictCouldNotConnect", "Could not connect to the dictionary server at %1: %2."},
    {"strDictWithoutGreeting", "without a greeting"},
    {"strDictInDefinition", "in the middle of a definition"},
    {"strDictInMatches", "in the middle of a list of matches"},
    {"strDictInDatabases", "in the middle of its list of databases"},
    {"strDictBeforeAnswering", "before answering"},
    {"strDictClosed", "The dictionary server at %1 closed the connection %2."},
    {"strDictNoDatabase", "The dictionary server at %1 has no database \"%2\"."},
    {"strDictUnavailable", "The dictionary server at %1 is unavailable: %2."},
    {"strDictDenied", "The dictionary server at %1 denies access: %2."},
    {"strDictRefusedRequest", "The dictionary server at %1 refused the request: %2."},
    {"strDictUnexpected", "The dictionary server at %1 gave an unexpected answer: %2."},
    {"strDictLookUpBusy", "The name of the dictionary server at %1 cannot be looked up now: %2 other names "
                          "still wait for the name server."},
    {"strDictLookUpFailed", "The name of the dictionary server at %1 cannot be looked up: %2."},
    {"strDictTooLong",
     "The text is too long to look up: a request to a dictionary server holds at most %1 bytes."},
    {"strDictAnswerTooLarge", "The answer from the dictionary server at %1 is larger than %2."},
    {"strDictLineTooLong", "The dictionary server at %1 sent a line longer than %2 bytes."},
    {"strDictNotStatus", "The dictionary server at %1 sent a line that is not a status: %2."},
    {"strDictBadAddress", "The dictionary server \"%1\" is not an address of the form dict://host:port."},
    {"strDictNoMemory", "Not enough memory for the answer of the dictionary server at %1:%2."},
    {"strDictNoServer", "No dictionary server is set."},
    {"strDictNoEntry", "No entry for \"%1\" in %2."},
    {"strDictCloseHeadwords", "Close headwords: %1."},
    {"strDictFrom", "From %1:"},
    {"strDictFromNamed", "From %1 [%2]:"},
    {"strDictInstall", "Install dictd, dict-freedict-eng-ara and dict-freedict-ara-eng (sudo apt install "
                       "dictd dict-freedict-eng-ara dict-freedict-ara-eng)."},
    {"strDictEntriesNoMemory", "Not enough memory for the dictionary's entries."},
    {"strHistRenewIndex", "Renewing the search index of the history"},
    {"strHistEmptyLog", "Emptying the history's log"},
    {"strHistRebuildIndex", "Rebuilding the search index of the history"},
    {"strHistShorten", "Shortening the history"},
    {"strHistStore", "Storing the translation in the history"},
    {"strHistRead", "Reading the history"},
    {"strHistDropOldest", "Dropping the oldest entries of the history"},
    {"strHistSearch", "Searching the history"},
    {"strHistDeleteEntry", "Deleting the entry from the history"},
    {"strHistDelete", "Deleting the history"},
    {"strHistNotExported", "The history could not be exported to %1: %2."},
    {"strHistLabel", "history"},
    {"strHistItem", "entry"},
    {"strHistItems", "entries"},
    {"strHistOff", "the history is off"},
    {"strPaneSave", "Saving the panes"},
    {"strPaneRead", "Reading the saved panes"},
    {"strPaneLabel", "pane"},
    {"strPaneItem", "saved state of the panes"},
    {"strPaneItems", "saved states of the panes"},
    {"strPaneOff", "the panes are neither saved nor shown again at the next start"},
    {"strFileFolderNotMade", "The folder %1 for the %2 file cannot be created: %3."},
    {"strFileFolderNotWritable", "The folder %1 for the %2 file may not be written: %3."},
    {"strFileNoDriver",
     "The %1 file cannot be opened: Qt's SQLite driver is missing (Debian package libqt6sql6-sqlite)."},
    {"strFileDamaged", "The %1 file %2 is damaged."},
    {"strFileNotOpen", "%1 failed: the %2 file %3 is not open."},
    {"strFileActionFailed", "%1 failed: %2 (%3)."},
    {"strFileOpening", "Opening the %1 file"},
    {"strFileOtherProgram", "The %1 file %2 belongs to another program. Zarnovel leaves it untouched, and %3 "
                            "until it is moved elsewhere."},
    {"strFileNewer", "The %1 file %2 was made by a newer version of Zarnovel. This version leaves it "
                     "untouched, and %3 until a newer Zarnovel is used."},
    {"strFileRebuildIndex", "Rebuilding the search index of the %1 file"},
    {"strFileIndexRebuilt",
     "The search index of the %1 file %2 was damaged and has been rebuilt from its %3; nothing was lost."},
    {"strFileStartedAnew", "The %1 file was damaged; it has been moved to %2. Nothing in it could be read, "
                           "so a new one was started."},
    {"strFileCopiedOne", "The %1 file was damaged; it has been moved to %2, and the %3 %4 that could still "
                         "be read was copied into a new one."},
    {"strFileCopied", "The %1 file was damaged; it has been moved to %2, and the %3 %4 that could still be "
                      "read were copied into a new one."},
    {"strFileCopying", "Copying what could be read of %1 into a new %2 file"},
    {"strFileNotMovedAside", "The %1 file %2 is damaged and cannot be moved aside: %3."},
    {"strNoProtection", "Unable to start the password protection"},
    {"strUnableToWrite", "Unable to write to %1"},
    {"strPasswordKeyUnreadable",
     "The password key %1 cannot be read, so no new password can be stored. Move it aside to make a new key "
     "(passwords stored with the old key are then lost)"},
};

// Guards Handed() and nothing else: Get takes it for reading, so lookups in several threads do not
// hold each other up, and SetTexts takes it for writing. As a static inside a function it is
// constructed at the first call, which C++ makes safe even when two threads arrive together. The
// lock is not recursive, so code that holds it for writing must not call Get or SetTexts, or it
// waits for itself.
QReadWriteLock& Lock() {
    static QReadWriteLock lock;
    return lock;
}

// The handed-in texts, empty until the first SetTexts, so that a program which never calls it gets
// English throughout. The reference leads to the shared map itself: hold Lock() for as long as it
// is used, and take a copy of a text before letting the lock go.
QHash<QString, QString>& Handed() {
    static QHash<QString, QString> texts;
    return texts;
}

// The table as a hash, so that a lookup does not walk through the whole list. It is filled once,
// from what Table holds at that moment; Table is a global with a run-time constructor, so the
// first call must not come from the initialisation of a global in another source file, which may
// run earlier and would leave this map empty for good.
const QHash<QString, QString>& English() {
    static const QHash<QString, QString> english = [] {
        QHash<QString, QString> texts;
        // The table's order is lost here, which does not matter for lookups; whoever needs the
        // order uses Entries(). Were a key listed twice, insert would replace the earlier wording
        // and the later entry would win, so keys have to stay unique. The wordings are read as
        // UTF-8, so an entry may hold characters beyond ASCII, while its key may not: Get converts
        // keys as Latin-1 too, and both sides must match.
        for (const UserText::Entry& entry : Table)
            texts.insert(QLatin1String(entry.key), QString::fromUtf8(entry.english));
        // The lambda is called on the spot and its result initialises the constant. Threads that
        // arrive during this first call wait until the map is complete, so none sees it half
        // filled.
        return texts;
    }();
    // A reference is enough without a lock, because the map is constant and lives until the
    // program ends.
    return english;
}

} // namespace

// Gives the table itself, not a copy: the English wordings in their listed order, whatever
// SetTexts has handed in. Two Entries() calls therefore show the same list before and after a
// change of language.
const QList<UserText::Entry>& UserText::Entries() {
    return Table;
}

// Returns a QString by value, so the caller keeps a valid text even if another thread replaces the
// handed-in map right afterwards. For "strSeconds" with nothing handed in, the result is "%1
// seconds", and the caller puts the number in with arg(). A text fetched earlier does not follow a
// later change of language; it has to be asked for again.
QString UserText::Get(const char* key) {
    const QString name = QLatin1String(key);
    {
        // The block around this locker ends the read lock before the English map is touched. The
        // copy made on the next line must happen under the lock, since SetTexts may otherwise
        // replace the map in the middle of the lookup.
        const QReadLocker locked(&Lock());
        const QString handed = Handed().value(name);
        // value() gives an empty string for a missing key, so this one test covers both a key the
        // language file lacks and a key whose text was left empty there.
        if (!handed.isEmpty())
            return handed;
    }
    // A key that reaches this point must be in the table. The check works in debug builds only; in
    // a release build a mistyped key yields an empty string from the next line. A handed-in text
    // returns before this check, so a key that exists only in the language file goes unnoticed
    // until English is needed: add new keys to the table first.
    Q_ASSERT(English().contains(name));
    return English().value(name);
}

// Replaces the former texts as a whole and does not merge. If the earlier map held "strMinute" and
// the new one holds only "strSecond", a later Get("strMinute") gives the English "%1 minute", not
// the earlier translation. An empty map therefore brings back English for every key of the table.
void UserText::SetTexts(const QHash<QString, QString>& texts) {
    const QWriteLocker locked(&Lock());
    // The write lock waits for running lookups to finish and holds new ones back, so a single Get
    // sees either the old map or the new one. Two Get calls in a row may still fall on either side
    // of the change.
    Handed() = texts;
}
