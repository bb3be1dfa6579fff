/*
 * Edits a list of named, coloured positions in a three-column table and turns it back into JSON.
 * setDocument fills the table from the drawing through appendRow, the buttons add or remove rows,
 * and a double click in the third column picks a colour. The table itself is the only working
 * copy: positions builds its result from the cells, and nothing here writes to the drawing, so the
 * caller has to store that result once the dialog is accepted.
 */
#include "dialogs/DlgCustomPosition.h"

#include "app/UserChooser.h"
#include "svg/CSVGDocument.h"
#include "svg/context/CSVGContext.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The id a row read from the drawing keeps; new rows have none.
constexpr int IdRole = Qt::UserRole;
} // namespace

// Holds plain pointers only. The widgets are children of the dialog, so Qt destroys them with it,
// and deleting the form frees just this struct.
struct DlgCustomPosition::Form
{
    // Gives the form's texts their own context for lupdate too.
    Q_DECLARE_TR_FUNCTIONS(UICustomPosition)
public:
    QTableWidget *tableWidget;
    QPushButton *buttonAdd, *buttonDelete;
    QDialogButtonBox *buttonBox;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("UICustomPosition"));
        dialog->resize(458, 623);
        auto *row = new QHBoxLayout(dialog);
        tableWidget = new QTableWidget(0, 3, dialog);
        tableWidget->setObjectName(QStringLiteral("tableWidget"));
        tableWidget->horizontalHeader()->setStretchLastSection(true);
        row->addWidget(tableWidget);
        auto *column = new QVBoxLayout;
        buttonAdd = new QPushButton(dialog);
        buttonAdd->setObjectName(QStringLiteral("buttonAdd"));
        buttonDelete = new QPushButton(dialog);
        buttonDelete->setObjectName(QStringLiteral("buttonDelete"));
        buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, dialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        column->addWidget(buttonAdd);
        column->addWidget(buttonDelete);
        column->addStretch();
        column->addWidget(buttonBox);
        row->addLayout(column);
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

        // Looks texts up at run time in the same context the macro above declares; the two names
        // must stay equal or the translations are not found.
        auto tr = [](const char *text) { return QCoreApplication::translate("UICustomPosition", text); };
        dialog->setWindowTitle(tr("Customize"));
        tableWidget->setHorizontalHeaderLabels({tr("Chinese"), tr("English"), tr("Color")});
        buttonAdd->setText(tr("Add"));
        buttonDelete->setText(tr("Delete"));
    }
};

DlgCustomPosition::DlgCustomPosition(QWidget *parent) : QDialog(parent), ui(new Form)
{
    // Must come first, since the connections below use the widgets it creates.
    ui->setupUi(this);
    connect(ui->buttonAdd, &QPushButton::clicked, this, &DlgCustomPosition::addRow);
    connect(ui->buttonDelete, &QPushButton::clicked, this, &DlgCustomPosition::deleteRows);
    connect(ui->tableWidget, &QTableWidget::cellDoubleClicked, this, &DlgCustomPosition::chooseColor);
}

DlgCustomPosition::~DlgCustomPosition()
{
    delete ui;
}

QTableWidget *DlgCustomPosition::table() const
{
    return ui->tableWidget;
}

// Shared by setDocument and addRow. The id is stored on the item of column 0, where positions
// reads it back, so that item must not be replaced by one without the data. The table takes
// ownership of the three items.
void DlgCustomPosition::appendRow(const QString &name, const QString &englishName, const QColor &colour,
                                  const QString &id)
{
    const int row = ui->tableWidget->rowCount();
    ui->tableWidget->insertRow(row);
    auto *nameItem = new QTableWidgetItem(name);
    // A row without an id leaves the role unset, which reads back as an empty string and marks the
    // row as new.
    if (!id.isEmpty())
        nameItem->setData(IdRole, id);
    ui->tableWidget->setItem(row, 0, nameItem);
    ui->tableWidget->setItem(row, 1, new QTableWidgetItem(englishName));
    auto *colourItem = new QTableWidgetItem;
    // Without the edit flag a double click opens no text editor in this cell and is left to
    // chooseColor.
    colourItem->setFlags(colourItem->flags() & ~Qt::ItemIsEditable);
    colourItem->setBackground(colour);
    ui->tableWidget->setItem(row, 2, colourItem);
}

void DlgCustomPosition::setDocument(CSVGDocument *document)
{
    m_document = document;
    // Drops the old rows but keeps the header labels, so a repeated call starts afresh; with a
    // null document the table stays empty.
    ui->tableWidget->setRowCount(0);
    if (!document)
        return;
    for (const QJsonValue &value : document->customPositions()) {
        const QJsonObject position = value.toObject();
        appendRow(position.value(QLatin1String("name")).toString(), position.value(QLatin1String("en_name")).toString(),
                  CSVGContext::instance().parseColorToQColor(position.value(QLatin1String("color")).toString()),
                  position.value(QLatin1String("id")).toString());
    }
}

void DlgCustomPosition::addRow()
{
    appendRow(QString(), QString(), Qt::black, QString());
}

void DlgCustomPosition::deleteRows()
{
    QList<int> rows;
    // The selection lists cells, not rows, so a row with several selected cells turns up more than
    // once and is taken only once.
    for (QTableWidgetItem *item : ui->tableWidget->selectedItems()) {
        if (!rows.contains(item->row()))
            rows << item->row();
    }
    // Removes from the bottom up, because each removal shifts the rows below it. With rows 1 and 3
    // selected, removing 1 first would move 3 to 2, and the second call would hit the wrong row.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : qAsConst(rows))
        ui->tableWidget->removeRow(row);
}

// Cancelling the colour dialog leaves the cell as it was.
void DlgCustomPosition::chooseColor(int row, int column)
{
    if (column != 2)
        return;
    const QColor colour = UserChooser::current().color(this, Qt::white);
    if (colour.isValid() && ui->tableWidget->item(row, 2))
        ui->tableWidget->item(row, 2)->setBackground(colour);
}

QJsonArray DlgCustomPosition::positions() const
{
    // Collects the ids of all rows before any new one is given out, so a new row near the top
    // cannot take the id of a kept row further down.
    QSet<QString> used;
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row) {
        if (QTableWidgetItem *item = ui->tableWidget->item(row, 0))
            used.insert(item->data(IdRole).toString());
    }
    int next = 10000;
    QJsonArray result;
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row) {
        QTableWidgetItem *name = ui->tableWidget->item(row, 0);
        QTableWidgetItem *english = ui->tableWidget->item(row, 1);
        QTableWidgetItem *colourItem = ui->tableWidget->item(row, 2);
        QString id = name ? name->data(IdRole).toString() : QString();
        // Pieces refer to positions by id: a kept row keeps its id after a delete.
        if (id.isEmpty()) {
            // With rows holding 10000, none, 10002, none, the first new row gets 10001 and the
            // second skips 10001 and 10002 to get 10003.
            while (used.contains(QString::number(next)))
                ++next;
            id = QString::number(next);
            used.insert(id);
        }
        // The colour lives in the cell's background brush. Only red, green and blue are written
        // below, so an alpha value would be dropped; black comes out as rgb(0,0,0).
        const QColor colour = colourItem ? colourItem->background().color() : QColor(Qt::black);
        QJsonObject position;
        position.insert(QStringLiteral("id"), id);
        position.insert(QStringLiteral("name"), name ? name->text() : QString());
        position.insert(QStringLiteral("en_name"), english ? english->text() : QString());
        position.insert(QStringLiteral("color"),
                        QStringLiteral("rgb(%1,%2,%3)").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
        result.append(position);
    }
    return result;
}
