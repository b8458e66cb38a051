/*
 * Edits the chain of translation services as a ticked, ordered list next to the address and key
 * boxes. Each list item carries its service as data, so its text can be reworded and its row moved
 * without losing track of which service it is. Show fills the controls and remembers the key it
 * displayed; Options reads them back and passes a key on only if it differs from that one.
 * Malformed and Save both read the controls directly, so what is checked is what is saved.
 */
#include "options/ServicesPage.h"

#include "langres/SMLMsgLangRes.h"
#include "ui_ServicesPage.h"

namespace {

using Service = ServiceChain::Service;

// ShowOrder appends from this list whatever the order lacks, so a service missing here could not
// be ticked unless it was already in use.
constexpr Service AllServices[] = {Service::Web, Service::LibreTranslate, Service::Lingva};

// Relies on the number that ShowOrder stores under Qt::UserRole in each item.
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
    // Four parts beginning with 127 may still be a name: 127.0.example.com fails here at
    // "example". toUInt returns 0 for text that is no number, which passes the 255 test, so the
    // flag must be checked too.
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

ServicesPage::ServicesPage(QWidget* parent)
    : OptionsPage(parent), m_ui(std::make_unique<Ui::ServicesPage>()) {
    m_ui->setupUi(this);
    connect(m_ui->btnServiceUp, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(m_ui->btnServiceDown, &QPushButton::clicked, this, [this] { Move(1); });
    // Setting a box's text from code emits textChanged as well, so Show needs no call of its own
    // to refresh the warning.
    for (QLineEdit* box : {m_ui->edtLibreTranslateAddress, m_ui->edtLibreTranslateKey})
        connect(box, &QLineEdit::textChanged, this, &ServicesPage::ShowKeyWarning);
    ShowOrder({Service::Web});
}

// Defined here, where the Ui class is complete; unique_ptr needs that to delete it.
ServicesPage::~ServicesPage() = default;

QStringList ServicesPage::MessageTexts() {
    return {
        QStringLiteral("strKeyUnreadable=stored key cannot be read"),
        QStringLiteral("strBadServiceAddress=A service address begins with http:// or https:// and names a "
                       "server, like http://localhost:5000"),
        QStringLiteral("strNoService=Please tick at least one translation service")};
}

// A placeholder is visible only while the box is empty, so the note disappears as soon as a key is
// typed.
void ServicesPage::ShowKeyState() {
    m_ui->edtLibreTranslateKey->setPlaceholderText(m_keyUnreadable ? Text(QStringLiteral("strKeyUnreadable"))
                                                                   : QString());
}

// Rewords the items in place instead of rebuilding the list, which keeps the user's unsaved order
// and ticks.
void ServicesPage::ApplyTexts() {
    for (int row = 0; row < m_ui->lstServices->count(); ++row) {
        QListWidgetItem* item = m_ui->lstServices->item(row);
        item->setText(ServiceChain::Title(serviceOf(item)));
    }
    ShowKeyState();
}

void ServicesPage::SetMessages(TsmlMsgLangRes* messages) {
    m_messages = messages;
}

// Gives an empty text before SetMessages, and again once the component is destroyed, as the
// QPointer then becomes null.
QString ServicesPage::Text(const QString& name) const {
    return m_messages ? m_messages->Message(name) : QString();
}

// The services in use first, in their order and ticked; the others after them.
void ServicesPage::ShowOrder(const QList<Service>& order) {
    // With only Lingva in use, the list becomes Lingva ticked, then Web and LibreTranslate
    // unticked. The tick is decided by `order`, not by `listed`, which by then holds them all.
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
    // Gives the up and down buttons a row to work on from the start.
    m_ui->lstServices->setCurrentRow(0);
}

void ServicesPage::Show(const ServiceChain& chain, const QString& webAddress, bool keyUnreadable) {
    ShowOrder(chain.Order);
    m_ui->chkTryNext->setChecked(chain.TryNext);
    m_ui->edtWebAddress->setText(webAddress);
    m_ui->edtLibreTranslateAddress->setText(chain.LibreTranslateAddress);
    m_ui->edtLibreTranslateKey->setText(chain.LibreTranslateKey);
    m_ui->edtLingvaAddress->setText(chain.LingvaAddress);
    // The baseline for Options: the key box counts as changed only when its text differs from
    // this.
    m_shownKey = chain.LibreTranslateKey;
    m_keyUnreadable = keyUnreadable;
    ShowKeyState();
}

ServiceSettings::Options ServicesPage::Options() const {
    ServiceSettings::Options options;
    options.Order.clear();
    for (int row = 0; row < m_ui->lstServices->count(); ++row) {
        const QListWidgetItem* item = m_ui->lstServices->item(row);
        if (item->checkState() == Qt::Checked)
            options.Order.append(serviceOf(item));
    }
    options.TryNext = m_ui->chkTryNext->isChecked();
    options.LibreTranslateAddress = m_ui->edtLibreTranslateAddress->text();
    // Clearing a box that showed a key differs from the baseline, so an empty new key is passed
    // on; an untouched box passes none.
    if (m_ui->edtLibreTranslateKey->text() != m_shownKey)
        options.NewLibreTranslateKey = m_ui->edtLibreTranslateKey->text();
    options.LingvaAddress = m_ui->edtLingvaAddress->text();
    return options;
}

void ServicesPage::Load(const TParams& params, const SettingsFile& settings) {
    Show(params.Services, params.WebAddress, ServiceSettings(settings.fileName()).KeyUnreadable());
}

void ServicesPage::Save(SettingsFile::Options& options) const {
    options.WebAddress = m_ui->edtWebAddress->text();
    options.Services = Options();
}

// Addresses come before the ticks, so with both at fault the address is reported first. `message`
// is written without a null check and must point to a string. An empty selection belongs to no
// single box, so the page itself is returned.
QWidget* ServicesPage::Malformed(QString* message) {
    if (QLineEdit* box = MalformedAddress()) {
        *message = Text(QStringLiteral("strBadServiceAddress"));
        return box;
    }
    if (NoneChosen()) {
        *message = Text(QStringLiteral("strNoService"));
        return this;
    }
    return nullptr;
}

// All three boxes are checked, whether or not their service is ticked, because Save stores the
// addresses either way.
QLineEdit* ServicesPage::MalformedAddress() const {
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

void ServicesPage::ShowKeyWarning() {
    m_ui->labKeyInClear->setVisible(
        keyInTheClear(m_ui->edtLibreTranslateAddress->text(), m_ui->edtLibreTranslateKey->text()));
}

// Does nothing without a current row or when the step would leave the list: row 0 with step -1
// gives -1.
void ServicesPage::Move(int step) {
    QListWidget* list = m_ui->lstServices;
    const int row = list->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= list->count())
        return;
    // The item is taken out before the insertion, so `to` counts in the shortened list: moving A
    // down in A, B, C leaves B, C, and inserting at 1 gives B, A, C. takeItem hands over ownership
    // and insertItem gives it back to the list.
    list->insertItem(to, list->takeItem(row));
    // The selection follows the moved item, so pressing the button again moves the same service
    // on.
    list->setCurrentRow(to);
}
