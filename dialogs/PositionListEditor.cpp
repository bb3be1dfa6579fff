#include "dialogs/PositionListEditor.h"

#include "dialogs/ElementThumbnail.h"
#include "svg/context/CSVGContext.h"

#include <QJsonObject>

PositionListEditor::PositionListEditor(QWidget *parent) : QComboBox(parent) {}

void PositionListEditor::onCustomPositionsChanged(QJsonArray positions)
{
    const bool chinese = positionsInChinese();
    for (const QJsonValue &value : positions) {
        const QJsonObject position = value.toObject();
        addItem(position.value(QLatin1String(chinese ? "name" : "en_name")).toString(),
                position.value(QLatin1String("id")).toVariant().toString());
        const int row = count() - 1;
        const QColor colour =
            CSVGContext::instance().parseColorToQColor(position.value(QLatin1String("color")).toString());
        setItemData(row, colour, Qt::BackgroundRole);
        setItemData(row, CSVGContext::contrastColor(colour), Qt::ForegroundRole);
    }
}
