/*
 * Collects the parameters of a nesting job, sends the selected pieces through an
 * OnlineNesterDialog and applies the returned placements to the drawing. Start stores the
 * settings, gives ids to pieces without one, builds the request and runs the job dialog modally.
 * applyResult() then matches returned shapes to pieces by id and pushes one composite action to
 * the history. Until that point the id assignments are held aside, so that any failure can take
 * them back.
 */
#include "nesting/onlinedialog/AutoNesterDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "nesting/online/AbstractService.h"
#include "nesting/onlinedialog/NestingPrompter.h"
#include "nesting/onlinedialog/OnlineNesterDialog.h"
#include "svg/CActionAttr.h"
#include "svg/CActionComposite.h"
#include "svg/CSVGDocument.h"
#include "svg/context/CSVGContext.h"

// The window flags ask for a title bar with minimise and maximise buttons but no close button, so
// Stop and Escape are the ways out that the dialog offers. buildForm() has to come first, as the
// remaining lines use the widgets it creates.
AutoNesterDialog::AutoNesterDialog(CSVGDocument *document, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint | Qt::CustomizeWindowHint),
      m_document(document)
{
    buildForm();
    setWindowTitle(tr("AutoNester"));
    m_messageEff->hide();
    m_selectEngine->setCurrentIndex(0);
    m_selectEngine->hide();
    // Narrows the range set in buildForm() from 10..9999 to 10..60. This comes before
    // loadSettings(), so a larger stored time is clamped to 60 when it is loaded.
    m_time->setMaximum(60);
    loadSettings();
}

AutoNesterDialog::~AutoNesterDialog()
{
    // The options are a private copy made by setServiceOptions(); deleting null is fine when none
    // were set.
    delete m_options;
}

// Creates the widgets with their defaults. The object names matter beyond styling: the slots named
// on_..._clicked are found through them, so renaming a button means renaming its slot as well.
void AutoNesterDialog::buildForm()
{
    setObjectName(QStringLiteral("UIAutoNester"));
    resize(340, 384);
    auto *layout = new QVBoxLayout(this);
    m_groupNesting = new QGroupBox(tr("Nesting"), this);
    m_groupNesting->setObjectName(QStringLiteral("groupBox_nesting"));
    auto *grid = new QGridLayout(m_groupNesting);
    m_selectEngine = new QComboBox(m_groupNesting);
    m_selectEngine->setObjectName(QStringLiteral("selectEngine"));
    m_selectEngine->addItems({tr("Efficiency First"), tr("Time First")});
    grid->addWidget(m_selectEngine, 0, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Time(s):"), m_groupNesting), 1, 0);
    m_time = new QSpinBox(m_groupNesting);
    m_time->setObjectName(QStringLiteral("spinBox_time"));
    m_time->setRange(10, 9999);
    m_time->setSingleStep(10);
    m_time->setMinimumWidth(80);
    m_time->setValue(60);
    grid->addWidget(m_time, 1, 1);
    grid->addWidget(new QLabel(tr("Spacing(mm):"), m_groupNesting), 2, 0);
    m_spacing = new QDoubleSpinBox(m_groupNesting);
    m_spacing->setObjectName(QStringLiteral("doubleSpinBox_spacing"));
    m_spacing->setRange(0.0, 99.99);
    m_spacing->setDecimals(2);
    m_spacing->setValue(2.0);
    grid->addWidget(m_spacing, 2, 1);
    grid->addWidget(new QLabel(tr("Nesting Width:"), m_groupNesting), 3, 0);
    m_width = new QSpinBox(m_groupNesting);
    m_width->setObjectName(QStringLiteral("spinBox_width"));
    m_width->setRange(10, 99999);
    m_width->setSingleStep(10);
    m_width->setValue(1490);
    grid->addWidget(m_width, 3, 1);
    // Radio buttons exclude each other among siblings of one parent. The separate boxes for length
    // and rotation therefore keep the two choices independent.
    auto *lengthBox = new QGroupBox(m_groupNesting);
    auto *lengthRow = new QHBoxLayout(lengthBox);
    m_unlimit = new QRadioButton(tr("Unlimit"), lengthBox);
    m_unlimit->setObjectName(QStringLiteral("rb_unlimit"));
    m_unlimit->setChecked(true);
    m_lengthButton = new QRadioButton(tr("Nesting Length(mm):"), lengthBox);
    m_lengthButton->setObjectName(QStringLiteral("rb_length"));
    m_length = new QSpinBox(lengthBox);
    m_length->setObjectName(QStringLiteral("spinBox_length"));
    m_length->setRange(10, 99999);
    m_length->setSingleStep(1000);
    m_length->setValue(3500);
    lengthRow->addWidget(m_unlimit);
    lengthRow->addWidget(m_lengthButton);
    lengthRow->addWidget(m_length);
    grid->addWidget(lengthBox, 4, 0, 1, 2);
    auto *rotation = new QGroupBox(tr("Rotation(degree)"), m_groupNesting);
    rotation->setObjectName(QStringLiteral("groupBox_9"));
    auto *rotationRow = new QHBoxLayout(rotation);
    m_rb0 = new QRadioButton(QStringLiteral("0"), rotation);
    m_rb0->setObjectName(QStringLiteral("rb_0"));
    m_rb90 = new QRadioButton(QStringLiteral("90"), rotation);
    m_rb90->setObjectName(QStringLiteral("rb_90"));
    m_rb180 = new QRadioButton(QStringLiteral("180"), rotation);
    m_rb180->setObjectName(QStringLiteral("rb_180"));
    m_rbAny = new QRadioButton(tr("Any"), rotation);
    m_rbAny->setObjectName(QStringLiteral("rb_any"));
    for (QRadioButton *b : {m_rb0, m_rb90, m_rb180, m_rbAny})
        rotationRow->addWidget(b);
    grid->addWidget(rotation, 5, 0, 1, 2);
    layout->addWidget(m_groupNesting);

    auto *messages = new QHBoxLayout;
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("labelMessage"));
    QFont bold = m_message->font();
    bold.setPointSize(10);
    bold.setBold(true);
    m_message->setFont(bold);
    m_message->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    m_message->setWordWrap(true);
    m_message->setText(tr("NOTE: Super nesting needs to refresh data first, Please click \"Refresh\" tool before "
                          "click \"Start\"!"));
    messages->addWidget(m_message);
    messages->addStretch();
    m_messageEff = new QLabel(this);
    m_messageEff->setObjectName(QStringLiteral("labelMessageEff"));
    messages->addWidget(m_messageEff);
    layout->addLayout(messages);

    auto *buttons = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setValue(0);
    m_start = new QPushButton(tr("Start"), this);
    m_start->setObjectName(QStringLiteral("pushButtonStart"));
    m_stop = new QPushButton(tr("Stop"), this);
    m_stop->setObjectName(QStringLiteral("pushButtonStop"));
    buttons->addWidget(m_progress);
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    layout->addLayout(buttons);
    // Shows the length field only while a limited length is chosen. The signal fires on changes
    // alone, so loadSettings() sets the first state itself.
    connect(m_lengthButton, &QRadioButton::toggled, m_length, &QWidget::setVisible);
    // Must stay at the end: it searches the existing children by object name, and a button created
    // later would not be connected.
    QMetaObject::connectSlotsByName(this);
}

// Reads back what storeSettings() wrote. A stored length of -1, also the default, means no limit.
// The spin boxes clamp values outside their ranges.
void AutoNesterDialog::loadSettings()
{
    auto settings = CSVGContext::openSettings();
    settings->beginGroup(QStringLiteral("online"));
    const int length = settings->value(QStringLiteral("nesting_length"), -1).toInt();
    if (length >= 0) {
        m_lengthButton->setChecked(true);
        m_length->setValue(length);
    } else {
        m_unlimit->setChecked(true);
    }
    // On a first run the unlimited button is already checked, so no toggle is signalled and the
    // length field would stay visible without this line.
    m_length->setVisible(length > 0);
    m_time->setValue(settings->value(QStringLiteral("nesting_time"), 60).toInt());
    m_spacing->setValue(settings->value(QStringLiteral("nesting_spacing"), 2.0).toDouble());
    m_width->setValue(settings->value(QStringLiteral("nesting_width"), 1490).toInt());
    // The codes are those of rotationValue(): 360 stands for the 0 button and 0 for any angle. A
    // missing or unknown value therefore selects Any.
    switch (settings->value(QStringLiteral("nesting_rotation"), 0).toInt()) {
    case 360: m_rb0->setChecked(true); break;
    case 90: m_rb90->setChecked(true); break;
    case 180: m_rb180->setChecked(true); break;
    default: m_rbAny->setChecked(true); break;
    }
}

// Returns the code used both in the settings and in the request. No rotation is reported as 360
// because 0 is taken by Any.
int AutoNesterDialog::rotationValue() const
{
    if (m_rb0->isChecked())
        return 360;
    if (m_rb90->isChecked())
        return 90;
    if (m_rb180->isChecked())
        return 180;
    return 0;
}

// Called at the start of a job, so parameters changed in a dialog that is then cancelled are not
// kept. An unlimited length is stored as -1.
void AutoNesterDialog::storeSettings()
{
    auto settings = CSVGContext::openSettings();
    settings->beginGroup(QStringLiteral("online"));
    settings->setValue(QStringLiteral("nesting_time"), m_time->value());
    settings->setValue(QStringLiteral("nesting_spacing"), m_spacing->value());
    settings->setValue(QStringLiteral("nesting_length"), m_unlimit->isChecked() ? -1 : m_length->value());
    settings->setValue(QStringLiteral("nesting_width"), m_width->value());
    settings->setValue(QStringLiteral("nesting_mode"), m_selectEngine->currentIndex());
    settings->setValue(QStringLiteral("nesting_hole"),
                       CSVGContext::instance().value(QStringLiteral("NestingHole")).toString());
    settings->setValue(QStringLiteral("nesting_rotation"), rotationValue());
}

// Packs the parameters into Qt's binary JSON form and then into Base64, so that the bytes fit into
// an XML attribute. The length is -1 when unlimited, and the rotation uses the codes of
// rotationValue().
QByteArray AutoNesterDialog::paramsText() const
{
    QJsonObject params;
    params.insert(QStringLiteral("time"), m_time->value());
    params.insert(QStringLiteral("spacing"), m_spacing->value());
    params.insert(QStringLiteral("rotation"), rotationValue());
    params.insert(QStringLiteral("length"), m_unlimit->isChecked() ? -1 : m_length->value());
    params.insert(QStringLiteral("width"), m_width->value());
    // toBinaryData() is deprecated in Qt; the warning is silenced for this call alone.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return QJsonDocument(params).toBinaryData().toBase64();
    QT_WARNING_POP
}

void AutoNesterDialog::setDocumentName(const QString &name)
{
    m_documentName = name;
}

// Keeps a copy, so the caller's object may go away. It takes effect at the next Start.
void AutoNesterDialog::setServiceOptions(const NestingServiceOptions &options)
{
    delete m_options;
    m_options = new NestingServiceOptions(options);
}

// Copies the selection into a scratch document, so the page attributes and the parameters are
// added there and the user's drawing stays as it is. Returns an empty string when the scratch
// document has no root; the job dialog then refuses to submit the empty data.
QString AutoNesterDialog::buildRequestSvg()
{
    const QString text = m_document->selectionToSvgText();
    CSVGDocument scratch;
    scratch.newDocument();
    scratch.loadFromText(text, false);
    CSVGElement *root = scratch.rootElement();
    CSVGElement *source = m_document->rootElement();
    if (!root)
        return QString();
    // The drawing's own page: one unit per millimetre is not a given.
    for (const char *name : {"width", "height", "viewBox"}) {
        // Without a source root the value is empty, and the scratch document keeps the attribute
        // it already has.
        const QString value = source ? source->getAttribute(QLatin1String(name)) : QString();
        if (!value.isEmpty())
            root->setAttribute(QLatin1String(name), value, true);
    }
    root->setAttribute(QStringLiteral("params"), QString::fromLatin1(paramsText()), true);
    return scratch.toSvgText(CSVGRect(), -1, 0, -1, -1, false);
}

// Ends the dialog as rejected. An empty text means that no box is shown, for cases already
// reported elsewhere or closed by the user. It overwrites m_failure, so a reason that should be
// kept without a box must be set after this call.
void AutoNesterDialog::fail(const QString &text)
{
    m_failure = text;
    if (!text.isEmpty())
        NestingPrompter::current().warning(this, tr("Warning"), text);
    reject();
}

// Runs a whole job from settings to placement and returns only when the job dialog has closed. The
// early exits after the id step call undoIds() before fail(), so a job that applies nothing leaves
// no new ids behind.
void AutoNesterDialog::on_pushButtonStart_clicked()
{
    m_failure.clear();
    storeSettings();
    if (m_document->selectedElements().isEmpty()) {
        fail(tr("No selected pieces!"));
        return;
    }
    // Pieces come back by id: pieces without one get one first, undone when
    // nothing is applied.
    std::vector<std::unique_ptr<CActionAttr>> idActions;
    for (CSVGElement *element : m_document->selectedElements()) {
        if (!element->getAttribute(QStringLiteral("id")).isEmpty())
            continue;
        // The action is created before the attribute changes and told of the new state afterwards;
        // keep this order, or undo has no old state to return to.
        auto action = std::make_unique<CActionAttr>(m_document, element, QStringLiteral("id"));
        element->setAttribute(QStringLiteral("id"), m_document->newUniqueId(element->tagName()), true);
        action->recordNewState();
        idActions.push_back(std::move(action));
    }
    // Takes the ids back in reverse order of assignment. Clearing the list destroys the actions
    // and keeps them from being undone twice.
    auto undoIds = [&idActions] {
        for (auto it = idActions.rbegin(); it != idActions.rend(); ++it)
            (*it)->undo();
        idActions.clear();
    };

    QJsonObject request;
    request.insert(QStringLiteral("data"), buildRequestSvg());
    request.insert(QStringLiteral("name"), m_documentName);
    request.insert(QStringLiteral("user"), CSVGContext::openSettings()->value(QStringLiteral("mobile")).toString());

    OnlineNesterDialog jobDialog;
    jobDialog.setWindowModality(Qt::ApplicationModal);
    // The order counts: setRequest() passes the name and owner to the worker that initService()
    // creates, and start() begins the polling whose first good answer triggers the submission.
    if (m_options)
        jobDialog.initService(*m_options);
    else
        jobDialog.initService();
    jobDialog.setRequest(request);
    jobDialog.setSubmitPending(true);
    jobDialog.setJobTime(m_time->value());
    jobDialog.start();
    if (!jobDialog.isVisible()) {
        // The log-in failed and has told why; no empty window follows.
        undoIds();
        fail(QString());
        // Set after fail(), which has just cleared the reason.
        m_failure = tr("Connect time out...");
        return;
    }
    hide();
    // Blocks until the job dialog is accepted with a result or rejected. This dialog is hidden
    // meanwhile.
    const int outcome = jobDialog.exec();
    if (outcome != QDialog::Accepted || jobDialog.result().isEmpty()) {
        undoIds();
        // An accepted job without data is reported as a failed submission. A rejected one ends
        // without another box.
        fail(outcome == QDialog::Accepted ? tr("Job submit failed. Check your network connections, and then try again.")
                                          : QString());
        return;
    }
    if (!applyResult(jobDialog.result(), idActions)) {
        undoIds();
        fail(tr("The nesting result does not place every piece; nothing was moved."));
        return;
    }
    accept();
}

// Works in two passes: the first only collects moves, and the drawing is changed after all checks
// have passed. When it returns false, idActions is untouched, so the caller can still undo the
// ids.
bool AutoNesterDialog::applyResult(const QByteArray &svg, std::vector<std::unique_ptr<CActionAttr>> &idActions)
{
    CSVGDocument placed;
    placed.importSvgFile(svg);
    if (!placed.rootElement())
        return false;
    QList<QPair<CSVGElement *, QString>> moves;
    QSet<QString> returned;
    for (CSVGElement *child : placed.rootElement()->children()) {
        if (!child->isShape())
            continue;
        const QString id = child->getAttribute(QStringLiteral("id"));
        CSVGElement *target = m_document->getElementById(id);
        const QString transform = child->getAttribute(QStringLiteral("transform"));
        // Shapes with an unknown id or without a transform are passed over. If one belongs to a
        // selected piece, the check below fails.
        if (!target || transform.isEmpty())
            continue;
        moves.append({target, transform});
        returned.insert(id);
    }
    // All or nothing: every piece sent must come back placed.
    for (CSVGElement *element : m_document->selectedElements()) {
        // With three pieces sent and two returned with a transform, the third id is not in the set
        // and no piece moves.
        if (!returned.contains(element->getAttribute(QStringLiteral("id"))))
            return false;
    }
    // The id assignments and the placements are one undoable step.
    auto *composite = new CActionComposite(m_document);
    // release() hands each action to the composite. The emptied list leaves undoIds() nothing to
    // undo once the step is in the history.
    for (auto &action : idActions)
        composite->add(action.release());
    idActions.clear();
    for (const auto &move : moves) {
        auto *action = new CActionAttr(m_document, move.first, QStringLiteral("transform"));
        // The matrix is brought up to date from the new transform before listeners are told of the
        // change.
        move.first->setAttribute(QStringLiteral("transform"), move.second, true);
        move.first->updateMatrix(nullptr, true);
        move.first->emitChanged();
        action->recordNewState();
        composite->add(action);
    }
    m_document->history().push(composite);
    m_document->setSceneDirty(true, false);
    return true;
}

// Goes through closeEvent(), which rejects the dialog.
void AutoNesterDialog::on_pushButtonStop_clicked()
{
    m_message->setText(tr("Stopping Auto Nester") + QStringLiteral("..."));
    m_messageEff->clear();
    close();
}

void AutoNesterDialog::changeMessage(QString message)
{
    m_message->setText(message);
    m_messageEff->clear();
}

// The base handler is not called, so reject() is called here to hide the dialog and give Rejected
// to whoever runs exec().
void AutoNesterDialog::closeEvent(QCloseEvent *event)
{
    m_message->setText(tr("Stopping Auto Nester") + QStringLiteral("..."));
    m_running = false;
    event->accept();
    reject();
}

// QDialog would answer Escape with reject() directly; this sends it the same way as the Stop
// button. Other keys keep their usual handling.
void AutoNesterDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        on_pushButtonStop_clicked();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
