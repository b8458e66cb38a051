#pragma once

#include <QFont>

class QTextCharFormat;
class QTextDocument;

// The font of a text pane: the family that its style sheet names, with faces for Arabic letters
// behind it (Noto Naskh Arabic, else DejaVu Sans, whichever the desktop has), so that Arabic is
// drawn at least as large as the Latin letters beside it.
QFont WithArabicFaces(QFont font);

// HTML read with a style sheet carries the sheet's family and size in every piece of its text:
// those pieces give them back and take the pane's font instead, as plain text does. Sizes and
// families that the HTML sets itself stay. Nothing enters the document's undo history.
void ReturnSheetFont(QTextDocument& document, const QTextCharFormat& sheet);
