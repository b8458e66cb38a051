#include "mainwindow/PaneFont.h"

#include <QFontInfo>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
struct FormatRun {
    int position;
    int length;
    QTextCharFormat format;
};
} // namespace

// The named family is asked for first, then the face that fontconfig gives for it: Qt does not
// resolve a name such as Arial to its stand-in when other families follow it.
// Resolving a family asks fontconfig for a sorted list of faces: both panes share one answer.
QFont WithArabicFaces(QFont font) {
    QStringList families = font.families();
    static QHash<QStringList, QString> resolvedFamilies;
    auto resolved = resolvedFamilies.constFind(families);
    if (resolved == resolvedFamilies.constEnd())
        resolved = resolvedFamilies.insert(families, QFontInfo(font).family());
    if (!families.contains(*resolved, Qt::CaseInsensitive))
        families.append(*resolved);
    families << QStringLiteral("Noto Naskh Arabic") << QStringLiteral("DejaVu Sans");
    font.setFamilies(families);
    return font;
}

// The changes are gathered first: a changed format can merge pieces while they are walked.
void ReturnSheetFont(QTextDocument& document, const QTextCharFormat& sheet) {
    const std::pair<int, QVariant> sheetValues[] = {
        {QTextFormat::FontPixelSize, sheet.property(QTextFormat::FontPixelSize)},
        {QTextFormat::FontFamilies, sheet.property(QTextFormat::FontFamilies)},
    };
    QList<FormatRun> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
            QTextCharFormat format = piece.fragment().charFormat();
            bool changed = false;
            for (const auto& [property, value] : sheetValues) {
                if (value.isValid() && format.property(property) == value) {
                    format.clearProperty(property);
                    changed = true;
                }
            }
            if (changed)
                runs.append({piece.fragment().position(), piece.fragment().length(), format});
        }
    }
    if (runs.isEmpty())
        return;
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    for (const FormatRun& run : std::as_const(runs)) {
        cursor.setPosition(run.position);
        cursor.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(run.format);
    }
    document.setUndoRedoEnabled(undo);
}
