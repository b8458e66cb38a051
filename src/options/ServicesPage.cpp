/*
 * Shows the stored service chain in a ticked list and some boxes, and reads those controls back as
 * options; nothing is stored from here. Each row carries its service's number, so the row order
 * and the ticks together hold the user's choice. Show belongs before Options, because it remembers
 * the key as displayed and Options compares the box with it. NoneChosen asks Options too, so the
 * check and the result agree.
 */
#include "options/ServicesPage.h"

#include "ui_ServicesPage.h"

namespace {

using Service = ServiceChain::Service;

constexpr Service AllServices[] = {Service::Web, Service::LibreTranslate, Service::Lingva};

Service serviceOf(const QListWidgetItem* item) {
    return Service(item->data(Qt::UserRole).toInt());
}

} // namespace

ServicesPage::ServicesPage(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::ServicesPage>()) {
    m_ui->setupUi(this);
    connect(m_ui->btnServiceUp, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(m_ui->btnServiceDown, &QPushButton::clicked, this, [this] { Move(1); });
    ShowOrder({Service::Web});
}

ServicesPage::~ServicesPage() = default;

// The services in use first, in their order and ticked; the others after them.
void ServicesPage::ShowOrder(const QList<Service>& order) {
    // With an order of Lingva alone the rows become Lingva, Web, LibreTranslate, and just the
    // first is ticked.
    QList<Service> listed = order;
    for (const Service service : AllServices)
        if (!listed.contains(service))
            listed.append(service);
    m_ui->lstServices->clear();
    for (const Service service : listed) {
        auto* item = new QListWidgetItem(ServiceChain::Title(service), m_ui->lstServices);
        item->setData(Qt::UserRole, int(service));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(order.contains(service) ? Qt::Checked : Qt::Unchecked);
    }
    m_ui->lstServices->setCurrentRow(0);
}

void ServicesPage::Show(const ServiceChain& chain, const QString& webAddress, bool keyUnreadable) {
    ShowOrder(chain.Order);
    m_ui->chkTryNext->setChecked(chain.TryNext);
    m_ui->edtWebAddress->setText(webAddress);
    m_ui->edtLibreTranslateAddress->setText(chain.LibreTranslateAddress);
    m_ui->edtLibreTranslateKey->setText(chain.LibreTranslateKey);
    m_ui->edtLingvaAddress->setText(chain.LingvaAddress);
    // Kept so that Options can tell a typed key from the one displayed here.
    m_shownKey = chain.LibreTranslateKey;
    m_ui->edtLibreTranslateKey->setPlaceholderText(keyUnreadable ? tr("stored key cannot be read")
                                                                 : QString());
}

ServiceSettings::Options ServicesPage::Options() const {
    ServiceSettings::Options options;
    // The loop below appends, so whatever order a fresh Options holds has to go first, or an
    // unticked service could stay in it.
    options.Order.clear();
    for (int row = 0; row < m_ui->lstServices->count(); ++row) {
        const QListWidgetItem* item = m_ui->lstServices->item(row);
        if (item->checkState() == Qt::Checked)
            options.Order.append(serviceOf(item));
    }
    options.TryNext = m_ui->chkTryNext->isChecked();
    options.LibreTranslateAddress = m_ui->edtLibreTranslateAddress->text();
    // An untouched box passes no new key, which matters when the stored one could not be read and
    // the box is empty. Clearing a displayed key counts as a change and passes an empty text.
    if (m_ui->edtLibreTranslateKey->text() != m_shownKey)
        options.NewLibreTranslateKey = m_ui->edtLibreTranslateKey->text();
    options.LingvaAddress = m_ui->edtLingvaAddress->text();
    return options;
}

QString ServicesPage::WebAddress() const {
    return m_ui->edtWebAddress->text();
}

QLineEdit* ServicesPage::MalformedAddress() const {
    // The boxes are tested whether or not their service is ticked.
    for (QLineEdit* box : {m_ui->edtWebAddress, m_ui->edtLibreTranslateAddress, m_ui->edtLingvaAddress})
        if (ServiceSettings::AddressMalformed(box->text()))
            return box;
    return nullptr;
}

bool ServicesPage::NoneChosen() const {
    return Options().Order.isEmpty();
}

void ServicesPage::Reset() {
    ShowOrder({Service::Web});
    m_ui->chkTryNext->setChecked(true);
}

void ServicesPage::Move(int step) {
    QListWidget* list = m_ui->lstServices;
    const int row = list->currentRow();
    const int to = row + step;
    // No current row gives -1; moving row 0 up or the last row down also ends here.
    if (row < 0 || to < 0 || to >= list->count())
        return;
    // The row is taken out before the insertion, so the target counts in the shortened list: of
    // three rows, row 0 moved down goes in at 1, between the other two. The item keeps its tick
    // and number.
    list->insertItem(to, list->takeItem(row));
    // Keeps the moved service current, so that repeated clicks carry it further.
    list->setCurrentRow(to);
}
