// The cut report's files of an account in the second storage service go
// through the batch uploader, under the keys the report names.
#include "../cloud_save/LinkedStandIns.h"

#include "plot/DlgPlot.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

TEST(CutLogRegions, FilesOfTheReportedCutAreStoredInTheAccountsRegion)
{
    LinkedStandIns standIns;
    ASSERT_TRUE(standIns.start({}));
    // Set before the dialog handles the cut, and cleared after it, because the context is shared
    // by the whole process.
    CSVGContext::instance().setUserInfo(QJsonObject{{"media_area", 4}});
    const auto document = drawing(QStringLiteral("<rect x=\"10\" y=\"10\" width=\"50\" height=\"40\"/>"));
    {
        DlgPlot dialog(document.get(), QStringLiteral("sign"), nullptr);
        dialog.handle_cutarea(QStringLiteral("0.002"));
        // The uploads finish after handle_cutarea returns, so the dialog is kept alive until both
        // files and the cut record have arrived.
        EXPECT_TRUE(waitUntil([&] { return standIns.listing("designs-m1").size() == 2 && standIns.backend->cuts().size() == 1; }));
    }
    CSVGContext::instance().setUserInfo(QJsonObject());
    const QJsonArray cuts = standIns.backend->cuts();
    ASSERT_EQ(cuts.size(), 1);
    const auto stored = standIns.listing("designs-m1");
    // The reported path has one leading character that the storage key lacks; mid(1) drops it.
    const QString design = cuts[0].toObject()["turl"].toString().mid(1);
    ASSERT_EQ(stored.count(design), 1u) << design.toStdString();
    // The listing holds a SHA-256 hex digest for each key, so this compares the whole stored
    // drawing.
    EXPECT_EQ(stored.at(design), QString::fromLatin1(QCryptographicHash::hash(document->toSvgText().toUtf8(),
                                                                             QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(stored.count(cuts[0].toObject()["image"].toString().mid(1)), 1u);
}

} // namespace
