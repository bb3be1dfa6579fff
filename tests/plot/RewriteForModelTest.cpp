#include "plot/DeviceRecord.h"
#include "plot/RewriteForModel.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

struct RewriteCase
{
    const char *record;
    const char *input;
    const char *expected;
};

const char *const kJob = "IN;PU;SP1;PU400,3600;PD800,3600,800,3200;SP0;PU0,0;IN; ";

class RewriteForModelTable : public ::testing::TestWithParam<RewriteCase>
{
};

TEST_P(RewriteForModelTable, Text)
{
    const RewriteCase &c = GetParam();
    QByteArray job(c.input);
    rewriteForModel(job, DeviceRecord(QJsonDocument::fromJson(c.record).object()));
    EXPECT_EQ(job, QByteArray(c.expected)) << c.record << " " << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Models, RewriteForModelTable,
    ::testing::Values(
        RewriteCase{R"({"id":14})", kJob,
                    "IN;PU;SP3;PU;PA400,3600;PD;PA800,3600,800,3200;SP0;PU;PA0,0;IN; "},
        RewriteCase{R"({"id":46})", kJob, "IN;U;SP1;U400,3600;D800,3600;D800,3200;SP0;U0,0;IN; ;"},
        RewriteCase{R"({"id":7})", kJob, "PU400,3600;PD800,3600;PD800,3200;SP0;PU0,0;IN;"},
        RewriteCase{R"({})", kJob, "PU400,3600;PD800,3600;PD800,3200;SP0;PU0,0;IN;"},
        // "id" as text is no model id: the general rewrite applies.
        RewriteCase{R"({"id":"46"})", kJob, "PU400,3600;PD800,3600;PD800,3200;SP0;PU0,0;IN;"},
        // Model 46 without any cut: only the pen-ups change.
        RewriteCase{R"({"id":46})", "IN;PU;SP1;PU10,20;SP0;PU0,0;IN; ", "IN;U;SP1;U10,20;SP0;U0,0;IN; ;"},
        // Model 46 splits long cuts pair by pair.
        RewriteCase{R"({"id":46})", "PD1,2,3,4,5,6", "D1,2;D3,4;D5,6;"},
        // The general rewrite drops ten characters whatever they are and
        // leaves single pairs alone.
        RewriteCase{R"({"id":3})", "ABCDEFGHIJPU1,2;PD3,4;PD5,6,7,8,9,10", "PU1,2;PD3,4;PD5,6;PD7,8;PD9,10;"},
        RewriteCase{R"({"id":3})", "", ";"},
        // An odd count of coordinates is left with its last comma.
        RewriteCase{R"({"id":3})", "IN;PU;SP1;PD1,2,3", "PD1,2;PD3;"},
        RewriteCase{R"({"id":14})", "IN;SP1;PU1,1;SP1;", "IN;SP3;PU;PA1,1;SP3;"}));

} // namespace
