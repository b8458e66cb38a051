#include "options/ServicesPage.h"

#include "ui_ServicesPage.h"

namespace {

using Service = ServiceChain::Service;

constexpr Service AllServices[] = {Service::Web, Service::LibreTranslate, Service::Lingva};

Service serviceOf(const QListWidgetItem* item) {
    return Service(item->data(Qt::UserRole).toInt());
}

// localhost, 127.0.0.0/8, ::1: this computer, where nothing crosses a network.
bool isLoopback(const QString& host) {
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")) ||
        host == QLatin1String("::1"))
        return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts[0] != QLatin1String("127"))
        return false;
    for (const QString& part : parts) {
        bool number = false;
        if (part.toUInt(&number) > 255 || !number)
            return false;
    }
    return true;
}

// A key sent over plain HTTP to another computer can be read on the way.
bool keyInTheClear(const QString& address, const QString& key) {
    const std::optional<QUrl> url = ServiceChain::Address(address);
    return !key.isEmpty() && url && url->scheme() == QLatin1String("http") && !isLoopback(url->host());
}

} // namespace

ServicesPage::ServicesPage(QWidget* parent) : QWidget(parent), FUi(std::make_unique<Ui::ServicesPage>()) {
    FUi->setupUi(this);
    connect(FUi->btnServiceUp, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(FUi->btnServiceDown, &QPushButton::clicked, this, [this] { Move(1); });
    for (QLineEdit* box : {FUi->edtLibreTranslateAddress, FUi->edtLibreTranslateKey})
        connect(box, &QLineEdit::textChanged, this, &ServicesPage::ShowKeyWarning);
    ShowOrder({Service::Web});
}

ServicesPage::~ServicesPage() = default;

// The services in use first, in their order and ticked; the others after them.
void ServicesPage::ShowOrder(const QList<Service>& order) {
    QList<Service> listed = order;
    for (const Service service : AllServices)
        if (!listed.contains(service))
            listed.append(service);
    FUi->lstServices->clear();
    for (const Service service : listed) {
        auto* item = new QListWidgetItem(ServiceChain::Title(service), FUi->lstServices);
        item->setData(Qt::UserRole, int(service));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(order.contains(service) ? Qt::Checked : Qt::Unchecked);
    }
    FUi->lstServices->setCurrentRow(0);
}

void ServicesPage::Show(const ServiceChain& chain, const QString& webAddress, bool keyUnreadable) {
    ShowOrder(chain.Order);
    FUi->chkTryNext->setChecked(chain.TryNext);
    FUi->edtWebAddress->setText(webAddress);
    FUi->edtLibreTranslateAddress->setText(chain.LibreTranslateAddress);
    FUi->edtLibreTranslateKey->setText(chain.LibreTranslateKey);
    FUi->edtLingvaAddress->setText(chain.LingvaAddress);
    m_shownKey = chain.LibreTranslateKey;
    FUi->edtLibreTranslateKey->setPlaceholderText(keyUnreadable ? tr("stored key cannot be read")
                                                                : QString());
}

ServiceSettings::Options ServicesPage::Options() const {
    ServiceSettings::Options options;
    options.Order.clear();
    for (int row = 0; row < FUi->lstServices->count(); ++row) {
        const QListWidgetItem* item = FUi->lstServices->item(row);
        if (item->checkState() == Qt::Checked)
            options.Order.append(serviceOf(item));
    }
    options.TryNext = FUi->chkTryNext->isChecked();
    options.LibreTranslateAddress = FUi->edtLibreTranslateAddress->text();
    if (FUi->edtLibreTranslateKey->text() != m_shownKey)
        options.NewLibreTranslateKey = FUi->edtLibreTranslateKey->text();
    options.LingvaAddress = FUi->edtLingvaAddress->text();
    return options;
}

QString ServicesPage::WebAddress() const {
    return FUi->edtWebAddress->text();
}

QLineEdit* ServicesPage::MalformedAddress() const {
    for (QLineEdit* box : {FUi->edtWebAddress, FUi->edtLibreTranslateAddress, FUi->edtLingvaAddress})
        if (ServiceSettings::AddressMalformed(box->text()))
            return box;
    return nullptr;
}

bool ServicesPage::NoneChosen() const {
    return Options().Order.isEmpty();
}

void ServicesPage::Reset() {
    ShowOrder({Service::Web});
    FUi->chkTryNext->setChecked(true);
}

void ServicesPage::ShowKeyWarning() {
    FUi->labKeyInClear->setVisible(
        keyInTheClear(FUi->edtLibreTranslateAddress->text(), FUi->edtLibreTranslateKey->text()));
}

void ServicesPage::Move(int step) {
    QListWidget* list = FUi->lstServices;
    const int row = list->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= list->count())
        return;
    list->insertItem(to, list->takeItem(row));
    list->setCurrentRow(to);
}
