#include "support/ModalAnswer.h"

#include <QTimer>

namespace {
void TryOnNextModal(std::function<bool(QWidget*)> action, int triesLeft) {
    QTimer::singleShot(triesLeft == 200 ? 0 : 10, qApp, [action, triesLeft] {
        if (!action(QApplication::activeModalWidget()) && triesLeft > 0)
            TryOnNextModal(action, triesLeft - 1);
    });
}
} // namespace

void OnNextModalWidget(std::function<bool(QWidget*)> action) {
    TryOnNextModal(std::move(action), 200);
}

void AnswerNextBox(QStringList* record) {
    OnNextModal<QMessageBox>([record](QMessageBox* box) {
        record->append(box->windowTitle());
        record->append(box->text());
        box->accept();
    });
}
