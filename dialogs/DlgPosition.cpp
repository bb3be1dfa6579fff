/*
 * Shows the selected shapes as thumbnails next to a list of positions that can be chosen for them.
 * setDocument rebuilds both views from the drawing and the settings, and onCustomize opens the
 * editor, stores its result in the drawing and calls setDocument again to show it. Tree and list
 * items carry their ids under Qt::UserRole, which is how a reader of the widgets tells what an
 * entry stands for.
 */
#include "dialogs/DlgPosition.h"

#include "dialogs/DlgCustomPosition.h"
#include "dialogs/ElementThumbnail.h"
#include "svg/CSVGDocument.h"
#include "svg/CSVGElementShape.h"
#include "svg/context/CSVGContext.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The item adds itself to the list through its constructor, and the list owns it. The text colour
// is derived from the background to stay readable on it.
QListWidgetItem *positionItem(QListWidget *list, const QString &id, const QString &text, const QColor &colour,
                              const QSize &size)
{
    auto *item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, id);
    item->setToolTip(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setSizeHint(size);
    item->setBackground(colour);
    item->setForeground(CSVGContext::contrastColor(colour));
    return item;
}

} // namespace

DlgPosition::DlgPosition(QWidget *parent) : QDialog(parent)
{
    auto *layout = new QHBoxLayout(this);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    layout->addWidget(m_tree);
    auto *column = new QVBoxLayout;
    m_customize = new QPushButton(tr("Customize"), this);
    m_customize->setObjectName(QStringLiteral("buttonCustomize"));
    m_list = new QListWidget(this);
    column->addWidget(m_customize);
    column->addWidget(m_list);
    layout->addLayout(column);
    resize(560, 480);
}

// Can be called repeatedly. Clearing the views deletes their items, so item pointers kept from
// before a call are no longer valid after it.
void DlgPosition::setDocument(CSVGDocument *document)
{
    m_document = document;
    m_tree->clear();
    m_tree->setStyleSheet(QStringLiteral("QTreeView::item{height: 95px;width: 180px;margin:10px;}"));
    m_tree->setIconSize(QSize(140, 90));
    if (document) {
        for (CSVGElement *element : document->selectedElements()) {
            // Selected elements that are no shapes have no thumbnail and are left out.
            CSVGElementShape *shape = element->toShape();
            if (!shape)
                continue;
            auto *item = new QTreeWidgetItem(m_tree);
            item->setIcon(0, QIcon(elementThumbnail(shape, QSize(140, 90), QSize(5, 5), QColor(), Qt::AlignCenter)));
            item->setData(0, Qt::UserRole, element->getId());
        }
    }

    m_list->setSpacing(1);
    m_list->clear();
    // The setting holds the object itself, or its JSON text when read from a file.
    const QVariant setting = CSVGContext::instance().value(QStringLiteral("PositionColor"));
    // Text that is not a JSON object yields an empty object, so the list then simply has no
    // built-in entries.
    const QJsonObject builtInObject = setting.userType() == QMetaType::QJsonObject
        ? setting.toJsonObject()
        : QJsonDocument::fromJson(setting.toString().toUtf8()).object();
    for (auto it = builtInObject.begin(); it != builtInObject.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        positionItem(m_list, it.key(), entry.value(QLatin1String("name")).toString(),
                     CSVGContext::instance().parseColorToQColor(entry.value(QLatin1String("color")).toString()),
                     QSize(150, 70));
    }
    // Without a document only the built-in entries and the cancel entry are listed.
    if (document) {
        const bool chinese = positionsInChinese();
        for (const QJsonValue &value : document->customPositions()) {
            const QJsonObject position = value.toObject();
            positionItem(m_list, position.value(QLatin1String("id")).toString(),
                         position.value(QLatin1String(chinese ? "name" : "en_name")).toString(),
                         CSVGContext::instance().parseColorToQColor(position.value(QLatin1String("color")).toString()),
                         QSize(130, 60));
        }
    }
    // Added last, so it ends the list; its id -1 sets it apart from the positions.
    positionItem(m_list, QStringLiteral("-1"), tr("Cancel"), Qt::white, QSize(130, 60));
    // This runs on every setDocument call, including the one from onCustomize. Without the unique
    // flag each call would add a connection, and one click would open the editor several times.
    connect(m_customize, &QPushButton::clicked, this, &DlgPosition::onCustomize, Qt::UniqueConnection);
}

void DlgPosition::onCustomize()
{
    if (!m_document)
        return;
    DlgCustomPosition dialog(this);
    dialog.setDocument(m_document);
    // A rejected editor leaves both the drawing and the lists untouched.
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_document->setCustomPositions(dialog.positions());
    setDocument(m_document);
}
