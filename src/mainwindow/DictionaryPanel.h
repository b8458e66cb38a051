#pragma once

#include <QFrame>

#include <memory>

struct DictionaryOutcome;
namespace Ui {
class DictionaryPanel;
}

// The offline dictionary's entries for a short source text, under the result pane: for each
// entry the dictionary's name, the headword in bold, then the senses, each line in the
// direction of its language. A word without entry shows the close headwords, a failed lookup
// its cause.
class DictionaryPanel : public QFrame {
    Q_OBJECT
public:
    explicit DictionaryPanel(QWidget* parent = nullptr);
    ~DictionaryPanel() override;

    // The window's "looking up" sentence, in its language.
    void ShowWaiting(const QString& text);
    void ShowOutcome(const DictionaryOutcome& outcome);
    void SetTextSize(int pixels);
    QString Text() const;

private:
    void ShowEntries(const DictionaryOutcome& outcome);
    void ShowSentence(const QString& text);

    std::unique_ptr<Ui::DictionaryPanel> m_ui;
};
