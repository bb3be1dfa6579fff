/*
 * Serves the template library, the users' saved designs and the back office's template and
 * customer pages from one database. addLibraryRoutes runs the store's preparation and then
 * registers the paths. forUser and forStaff wrap the handlers that need a login: they apply a test
 * delay, parse the body, take the store lock, check the token and only then call the handler,
 * which runs with the lock held. Staff handlers check page rights themselves through hasRights or
 * grantsAll. g_options is set before registration and read by handlers later, so the options must
 * live as long as the server.
 */
#include "servers/backend/LibraryRoutes.h"

#include "servers/backend/BackendStore.h"
#include "servers/backend/CuttingStore.h"
#include "servers/backend/LibraryStore.h"
#include "servers/backend/PasswordHash.h"
#include "servers/backend/ReplyEnvelope.h"
#include "servers/common/SqlStatement.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <httplib.h>

#include <functional>
#include <optional>

namespace {

// Caps the rows of one page; a larger limit in a request is lowered to it.
const int kPageLimit = 100;
// Together with kPageLimit this bounds the row offset of the user list: (1000000 - 1) * 100 =
// 99999900.
const int kPageMax = 1000000;
// A longer id list is refused as a whole, not cut.
const int kIdListMax = 1000;

// The fields of a request body: JSON object or form.
class Fields
{
public:
    // Keeps a reference to the request, so a Fields object must not outlive it.
    explicit Fields(const httplib::Request &request)
        : m_request(request)
    {
        // A body that is no JSON object leaves m_json empty, and text() then reads form parameters
        // instead. Using find also accepts a header with a charset after the type.
        if (request.get_header_value("Content-Type").find("application/json") != std::string::npos)
            m_json = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
    }
    QString text(const char *name) const
    {
        if (!m_json.isEmpty()) {
            const QJsonValue value = m_json.value(QLatin1String(name));
            // Numbers become text so that number() and ids() can parse both kinds of body: 42
            // gives "42", while 1.5 gives "1.5", which number() answers with its fallback. Fifteen
            // digits keep whole ids up to that length out of exponent form.
            return value.isDouble() ? QString::number(value.toDouble(), 'g', 15) : value.toString();
        }
        return formParam(m_request, name);
    }
    // Text that is no int gives the fallback, but a number outside the range is pulled to the
    // nearest bound: with 1 to 100, "500" gives 100 and "abc" the fallback.
    int number(const char *name, int fallback, int low, int high) const
    {
        bool ok = false;
        const int value = text(name).trimmed().toInt(&ok);
        return ok ? qBound(low, value, high) : fallback;
    }
    // Reads a comma-separated list of positive ids. "3, 4" gives 3 and 4; one bad part, as in
    // "3,x", gives an empty list, which callers refuse, so half a request is not carried out.
    // Duplicates stay in.
    QList<qint64> ids(const char *name) const
    {
        QList<qint64> ids;
        for (const QString &part : text(name).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 id = part.trimmed().toLongLong(&ok);
            // The size is tested before the append, so the 1001st id is the one that empties the
            // result.
            if (!ok || id <= 0 || ids.size() >= kIdListMax)
                return {};
            ids << id;
        }
        return ids;
    }

private:
    const httplib::Request &m_request;
    QJsonObject m_json;
};

QString tokenOf(const httplib::Request &request)
{
    return QString::fromStdString(request.get_header_value("token"));
}

struct Staff
{
    qint64 id = 0;
    // Page rights, split from the comma-separated menu_ids column.
    QStringList rights;
};

// Looks the token up by its digest, the form in which staff_tokens keeps it. The comparison is
// strict, so a token is already invalid in the very second of its expires value.
std::optional<Staff> staffByToken(sqlite3 *db, const QString &token)
{
    if (token.isEmpty())
        return std::nullopt;
    Statement query(db, "SELECT s.id, s.menu_ids FROM staff s JOIN staff_tokens t ON t.staff_id = s.id"
                        " WHERE t.digest = ? AND t.expires > ?");
    query.bind(1, PasswordHash::digest(token)).bind(2, QDateTime::currentSecsSinceEpoch());
    if (!query.step())
        return std::nullopt;
    return Staff{query.number(0), query.text(1).split(QLatin1Char(','), Qt::SkipEmptyParts)};
}

// The page right that a template stage belongs to.
QString rightOfStep(int step, bool special)
{
    // Only stage 2 depends on special. The empty text for an unknown stage is refused by hasRights
    // and grantsAll, so it grants no page.
    switch (step) {
    case 0: return QStringLiteral("tdsj");
    case 1: return QStringLiteral("tdcs");
    case 2: return special ? QStringLiteral("tqfx") : QStringLiteral("tdfx");
    case 3:
    case 4:
    case 5: return QStringLiteral("tdsh");
    default: return QString();
    }
}

// Points at the caller's object, not at a copy; null until addLibraryRoutes runs.
const LibraryOptions *g_options = nullptr;

// Holds a reply back when the test switch names its path (and text).
void delayFor(const std::string &path, const std::string &body)
{
    if (!g_options)
        return;
    // Paths passed here begin with "/api/", so dropping five characters leaves the name that the
    // rules use: "/api/template/share" becomes "template/share".
    const QString name = QString::fromStdString(path).mid(int(strlen("/api/")));
    const QString text = QString::fromStdString(body);
    // Every rule is tried, so the delays of several matching rules add up. The rule
    // "template/share:unshare" matches that path only when the body contains "unshare"; the body
    // is searched raw, before it is parsed.
    for (auto it = g_options->delays.constBegin(); it != g_options->delays.constEnd(); ++it) {
        const int colon = it.key().indexOf(QLatin1Char(':'));
        const QString wantedPath = colon < 0 ? it.key() : it.key().left(colon);
        if (wantedPath == name && (colon < 0 || text.contains(it.key().mid(colon + 1))))
            QThread::msleep(it.value());
    }
}

// Copied into the handlers, but the copies hold references: store and mutex have to outlive the
// server.
struct Context
{
    BackendStore &store;
    std::mutex &lock;
};

using UserHandler = std::function<void(qint64 userId, LibraryStore &library, const Fields &fields, httplib::Response &)>;
using StaffHandler = std::function<void(const Staff &staff, LibraryStore &library, const Fields &fields,
                                        httplib::Response &)>;

// A path of a logged-in end user (or, with staffToo, also of a staff member, as user 0).
httplib::Server::Handler forUser(Context context, UserHandler handler, bool staffToo = false)
{
    return [context, handler, staffToo](const httplib::Request &request, httplib::Response &response) {
        // The wait comes before the lock, so a held-back reply does not block other requests that
        // need the store.
        delayFor(request.path, request.body);
        const Fields fields(request);
        // Held until the handler returns. A std::mutex cannot be locked twice by one thread, so
        // handlers must not take it again.
        std::lock_guard<std::mutex> guard(context.lock);
        LibraryStore library(context.store.database());
        const auto user = context.store.userByToken(tokenOf(request), QDateTime::currentSecsSinceEpoch());
        if (user)
            return handler(user->id, library, fields, response);
        // Staff tokens are tried only after the user lookup has failed and only where the path
        // allows them; the handler then sees user id 0.
        if (staffToo && staffByToken(context.store.database(), tokenOf(request)))
            return handler(0, library, fields, response);
        sendEnvelope(response, 401, QStringLiteral("Please login first"));
    };
}

// A back-office path: a staff token is needed; the handler checks the page right.
httplib::Server::Handler forStaff(Context context, StaffHandler handler)
{
    return [context, handler](const httplib::Request &request, httplib::Response &response) {
        delayFor(request.path, request.body);
        const Fields fields(request);
        std::lock_guard<std::mutex> guard(context.lock);
        const auto staff = staffByToken(context.store.database(), tokenOf(request));
        // Unlike in forUser, a missing login answers with code 0 here, not 401.
        if (!staff)
            return sendEnvelope(response, 0, QStringLiteral("Staff only, please log in to the back office"));
        LibraryStore library(context.store.database());
        handler(*staff, library, fields, response);
    };
}

void refuseRight(httplib::Response &response)
{
    sendEnvelope(response, 0, QStringLiteral("没有此页面的权限"));
}

// Every listed right must be held. An empty right or an empty list is refused, so a stage without
// a page grants nothing.
bool hasRights(const Staff &staff, const QStringList &rights)
{
    for (const QString &right : rights)
        if (right.isEmpty() || !staff.rights.contains(right))
            return false;
    return !rights.isEmpty();
}

// The rights of the pages that list the given templates now.
QStringList rightsOfTemplates(LibraryStore &library, const QList<qint64> &ids)
{
    QStringList rights;
    // One entry per stage, where "|" separates rights of which one is enough. If no stage comes
    // back, the list stays empty and grantsAll refuses.
    for (int step : library.stepsOf(ids)) {
        const QString right = rightOfStep(step, false);
        // A shared template is also the privileged share page's.
        rights << (step == 2 ? QStringLiteral("tdfx|tqfx") : right);
    }
    return rights;
}

// Each entry needs one of its alternatives, and every entry must be met: a member with tdsj and
// tqfx satisfies "tdsj" and "tdfx|tqfx", one with tdsj alone does not.
bool grantsAll(const Staff &staff, const QStringList &rights)
{
    for (const QString &alternatives : rights) {
        bool granted = false;
        for (const QString &right : alternatives.split(QLatin1Char('|')))
            granted = granted || (!right.isEmpty() && staff.rights.contains(right));
        if (!granted)
            return false;
    }
    return !rights.isEmpty();
}

// The back office reads a record's design address as "url".
QJsonArray withUrls(QJsonArray rows)
{
    // toObject gives a copy, so the changed record has to be written back through the reference.
    for (QJsonValueRef row : rows) {
        QJsonObject record = row.toObject();
        record.insert(QStringLiteral("url"), record.value(QStringLiteral("turl")));
        row = record;
    }
    // Signing comes last, so that the new "url" is signed along with "turl".
    return withSignedAddresses(rows, g_options->objectStorage);
}

void sendPage(httplib::Response &response, qint64 total, const QJsonArray &rows)
{
    sendEnvelope(response, 1, QStringLiteral("ok"), QJsonObject{{"total", total}, {"data", rows}});
}

void addLibraryPaths(httplib::Server &server, Context context)
{
    // Needs neither login nor database, hence no wrapper; the test delay has to be called by hand.
    server.Post("/api/template_new/getLines", [](const httplib::Request &request, httplib::Response &response) {
        delayFor(request.path, request.body);
        const QString base = hostBase(request);
        // Both lines lead to the same file handler, whose pattern accepts l1 and l2.
        const QJsonArray lines{QJsonObject{{"linename", "线路一 Line 1"}, {"lineurl", base + "/library/l1/"}},
                               QJsonObject{{"linename", "线路二 Line 2"}, {"lineurl", base + "/library/l2/"}}};
        sendEnvelope(response, 1, QStringLiteral("ok"), QJsonObject{{"lines", lines}, {"routing", 0}});
    });

    server.Post("/api/template_new/category",
                forUser(context, [](qint64, LibraryStore &library, const Fields &fields, httplib::Response &response) {
                    const QString level = fields.text("cate") == QLatin1String("type") ? QStringLiteral("type")
                                                                                       : fields.text("cate");
                    // Only levels from the store's own list go on to the lookup.
                    if (!LibraryStore::levels().contains(level))
                        return sendEnvelope(response, 0, QStringLiteral("Invalid parameters"));
                    sendEnvelope(response, 1, QStringLiteral("ok"),
                                 library.categoryEntries(level, fields.text("keywords"), fields.text("lang")));
                }, true));

    server.Post("/api/template_new/index",
                forUser(context, [](qint64, LibraryStore &library, const Fields &fields, httplib::Response &response) {
                    const auto found = library.templateByKeywords(fields.text("keywords"));
                    // The failure reply also carries an empty "data" array, so the field has the
                    // same type in both cases.
                    if (!found)
                        return sendEnvelope(response, 0, QStringLiteral("No data"), QJsonObject{{"data", QJsonArray()}});
                    sendEnvelope(response, 1, QStringLiteral("ok"), QJsonObject{{"data", QJsonArray{*found}}});
                }, true));

    server.Post("/api/template_new/view",
                forUser(context, [](qint64 userId, LibraryStore &library, const Fields &fields, httplib::Response &response) {
                    const auto found = library.templateById(fields.number("id", 0, 0, INT_MAX));
                    // Only templates at stage 5 can be viewed; an id that is no number becomes 0.
                    if (!found || found->value(QStringLiteral("step")).toInt() != 5)
                        return sendEnvelope(response, 0, QStringLiteral("No data"));
                    // User 0 is staff and is not counted. The count comes after the lookup, so a
                    // template that is not found uses up no view.
                    if (userId != 0 && !library.countView(userId, g_options ? g_options->dailyViews : 50))
                        return sendEnvelope(response, 0, QStringLiteral("今日已浏览次数已用完！"));
                    sendEnvelope(response, 1, QStringLiteral("ok"));
                }, true));

    // Registered without forUser, so it takes the lock itself before it touches the database.
    server.Post("/api/template_new/getImagesByCode", [context](const httplib::Request &request, httplib::Response &response) {
        const Fields fields(request);
        std::lock_guard<std::mutex> guard(context.lock);
        sendEnvelope(response, 1, QStringLiteral("ok"),
                     LibraryStore(context.store.database()).albumOf(fields.text("code"), hostBase(request) + "/library/l1/"));
    });

    // Shared by the library path and the fixed upload picture. Neither has a wrapper, so the lock
    // is taken here, and it also covers the copy into the response.
    const auto serveFile = [context](const QString &name, httplib::Response &response) {
        std::lock_guard<std::mutex> guard(context.lock);
        const auto data = LibraryStore(context.store.database()).file(name);
        if (!data) {
            response.status = 404;
            return;
        }
        // The type depends on the name's ending alone, and the match is case-sensitive: "a.PNG"
        // goes out as plain text.
        response.set_content(data->toStdString(), name.endsWith(QLatin1String(".png")) ? "image/png" : "text/plain");
    };
    // The captured name is one path segment, as the pattern admits no slash.
    server.Get(R"(/library/l[12]/([^/]+))", [serveFile](const httplib::Request &request, httplib::Response &response) {
        serveFile(QString::fromStdString(request.matches[1].str()), response);
    });
    // The content service's list of video tutorials.
    server.Post("/addons/cms/api/arclist", [](const httplib::Request &request, httplib::Response &response) {
        const Fields fields(request);
        if (fields.text("apikey") != QLatin1String("quandrelo") || fields.text("model") != QLatin1String("video"))
            return sendEnvelope(response, 0, QStringLiteral("Invalid apikey"));
        const QString base = hostBase(request);
        QJsonArray videos;
        const char *const titles[] = {"贴膜入门 Film basics", "Cutting a bonnet", "보닛 필름 재단"};
        // The bound must match the number of titles. Entries are numbered from 1, so the first one
        // gets "DV1001.png" and "/videos/1".
        for (int i = 0; i < 3; ++i)
            videos.append(QJsonObject{{"image", base + QStringLiteral("/library/l1/DV100%1.png").arg(i + 1)},
                                      {"title", QString::fromUtf8(titles[i])},
                                      {"share_url", base + QStringLiteral("/videos/%1").arg(i + 1)}});
        sendEnvelope(response, 1, QStringLiteral("ok"), videos);
    });

    // The public-IP lookup: the caller's address as plain text.
    server.Get("/ip", [](const httplib::Request &request, httplib::Response &response) {
        response.set_content(request.remote_addr, "text/plain");
    });
    server.Get("/uploads/wutu.png", [serveFile](const httplib::Request &, httplib::Response &response) {
        serveFile(QStringLiteral("wutu.png"), response);
    });
}

void addSavedDesignPaths(httplib::Server &server, Context context)
{
    server.Post("/api/template/myTemplateNew",
                forUser(context, [](qint64 userId, LibraryStore &library, const Fields &fields, httplib::Response &response) {
                    qint64 total = 0;
                    // The user id comes from the token, not from the request, so a caller cannot
                    // ask for another user's list. total is filled through the pointer and must be
                    // read after this call.
                    const QJsonArray rows = library.savedDesigns(userId, fields.text("keywords"),
                                                                 fields.number("limit", 20, 1, kPageLimit),
                                                                 fields.number("page", 1, 1, kPageMax), &total);
                    sendPage(response, total, withSignedAddresses(rows, g_options->objectStorage));
                }));

    server.Post("/api/template/share",
                forUser(context, [](qint64 userId, LibraryStore &library, const Fields &fields, httplib::Response &response) {
                    const QString type = fields.text("type");
                    if (type != QLatin1String("share") && type != QLatin1String("unshare"))
                        return sendEnvelope(response, 0, QStringLiteral("Invalid parameters"));
                    QString code;
                    // The result is the password, or nothing when no design was found; the share
                    // code comes back through the pointer. Because type was checked above,
                    // anything but "share" means "unshare" here.
                    const auto password = library.shareSavedDesign(userId, fields.number("id", 0, 0, INT_MAX),
                                                                   type == QLatin1String("share"), &code);
                    if (!password)
                        return sendEnvelope(response, 0, QStringLiteral("No such design"));
                    sendEnvelope(response, 1, QStringLiteral("ok"),
                                 QJsonObject{{"password", *password}, {"share_code", code}});
                }));

    server.Post("/api/template/del",
                forUser(context, [](qint64 userId, LibraryStore &library, const Fields &fields, httplib::Response &response) {
                    if (!library.removeSavedDesign(userId, fields.number("id", 0, 0, INT_MAX)))
                        return sendEnvelope(response, 0, QStringLiteral("No such design"));
                    sendEnvelope(response, 1, QStringLiteral("Deleted"));
                }));
}

void addStaffTemplatePaths(httplib::Server &server, Context context)
{
    server.Post("/api/template_new/drawingList",
                forStaff(context, [](const Staff &staff, LibraryStore &library, const Fields &fields, httplib::Response &response) {
                    const int step = fields.number("step", -1, -1, 5);
                    const bool special = fields.text("special") == QLatin1String("1");
                    // The step is tested first, as -1 stands for a missing one; a step above 5 was
                    // already pulled down to 5. The same step and special value choose both the
                    // right and the rows, so the right fits the page that is listed.
                    if (step < 0 || !hasRights(staff, {rightOfStep(step, special)}))
                        return refuseRight(response);
                    qint64 total = 0;
                    const QJsonArray rows = library.templates(step, special, fields.text("keywords"),
                                                              fields.number("limit", 20, 1, kPageLimit),
                                                              fields.number("page", 1, 1, kPageMax), &total);
                    sendPage(response, total, rows);
                }));

    server.Post("/api/template_new/changeStep",
                forStaff(context, [](const Staff &staff, LibraryStore &library, const Fields &fields, httplib::Response &response) {
                    const QList<qint64> ids = fields.ids("id");
                    const int step = fields.number("step", -1, -1, 5);
                    if (ids.isEmpty() || step < 0)
                        return sendEnvelope(response, 0, QStringLiteral("Invalid parameters"));
                    // Rights follow the stages the templates are in before the move, so the check
                    // has to precede setStep.
                    if (!grantsAll(staff, rightsOfTemplates(library, ids)))
                        return refuseRight(response);
                    library.setStep(ids, step);
                    sendEnvelope(response, 1, QStringLiteral("ok"));
                }));

    server.Post("/api/template_new/templateDel",
                forStaff(context, [](const Staff &staff, LibraryStore &library, const Fields &fields, httplib::Response &response) {
                    const QList<qint64> ids = fields.ids("id");
                    if (ids.isEmpty())
                        return sendEnvelope(response, 0, QStringLiteral("Invalid parameters"));
                    // Deleting takes the tdsj right plus one for each stage the templates are in:
                    // for a template at stage 3, tdsj and tdsh.
                    if (!hasRights(staff, {QStringLiteral("tdsj")}) || !grantsAll(staff, rightsOfTemplates(library, ids)))
                        return refuseRight(response);
                    library.remove(ids);
                    sendEnvelope(response, 1, QStringLiteral("ok"));
                }));

    server.Post("/api/template_new/templateEdit",
                forStaff(context, [](const Staff &staff, LibraryStore &library, const Fields &fields, httplib::Response &response) {
                    if (!hasRights(staff, {QStringLiteral("tdsj")}))
                        return refuseRight(response);
                    QJsonObject catalogue;
                    // All twelve fields go in whether or not the request names them; a JSON body
                    // without a field gives an empty text for it.
                    for (const char *name : {"type1", "type2", "brand1", "brand2", "model1", "model2", "series1",
                                             "series2", "year1", "year2", "submodel1", "submodel2"})
                        catalogue.insert(QLatin1String(name), fields.text(name));
                    if (!library.edit(fields.number("id", 0, 0, INT_MAX), catalogue))
                        return sendEnvelope(response, 0, QStringLiteral("No such template"));
                    sendEnvelope(response, 1, QStringLiteral("ok"));
                }));

    server.Post("/api/template_new/import_new",
                forStaff(context, [](const Staff &staff, LibraryStore &library, const Fields &fields, httplib::Response &response) {
                    if (!hasRights(staff, {QStringLiteral("tdsj")}))
                        return refuseRight(response);
                    // The records come as JSON text inside the field. A nested array in a JSON
                    // body reads as empty text and is refused just like broken JSON.
                    const QJsonDocument records = QJsonDocument::fromJson(fields.text("data").toUtf8());
                    if (!records.isArray())
                        return sendEnvelope(response, 0, QStringLiteral("Invalid import data"));
                    sendEnvelope(response, 1, QStringLiteral("ok"), library.importRecords(records.array()));
                }));

    server.Post("/api/template/templateShare",
                forStaff(context, [](const Staff &staff, LibraryStore &library, const Fields &fields, httplib::Response &response) {
                    const QList<qint64> ids = fields.ids("id");
                    const QString type = fields.text("type");
                    if (ids.isEmpty() || (type != QLatin1String("share") && type != QLatin1String("unshare")))
                        return sendEnvelope(response, 0, QStringLiteral("Invalid parameters"));
                    const QString adminIds = fields.text("admin_ids");
                    // With admin_ids given, tqfx itself is needed; without them tdfx will do as
                    // well. The rights for the current stages come on top, so a staff member with
                    // tdfx alone can share a stage 2 template but not one at stage 5.
                    const QString right = adminIds.isEmpty() ? QStringLiteral("tdfx|tqfx") : QStringLiteral("tqfx");
                    if (!grantsAll(staff, {right}) || !grantsAll(staff, rightsOfTemplates(library, ids)))
                        return refuseRight(response);
                    library.share(ids, type == QLatin1String("share"), adminIds);
                    sendEnvelope(response, 1, QStringLiteral("ok"));
                }));
}

void addCustomerPaths(httplib::Server &server, Context context)
{
    server.Post("/api/user/user",
                forStaff(context, [context](const Staff &staff, LibraryStore &, const Fields &fields, httplib::Response &response) {
                    if (!hasRights(staff, {QStringLiteral("khtd")}))
                        return refuseRight(response);
                    const QString words = fields.text("keywords");
                    const int limit = fields.number("limit", 20, 1, kPageLimit);
                    const int page = fields.number("page", 1, 1, kPageMax);
                    // The wrapper already holds the lock, so the handler can use the connection
                    // directly.
                    sqlite3 *db = context.store.database();
                    // instr looks for the words as they are, case included, so % and _ are
                    // ordinary characters. Both queries use the same condition, which keeps total
                    // in step with the pages.
                    Statement count(db, "SELECT COUNT(*) FROM users WHERE instr(account, ?) > 0");
                    count.bind(1, words);
                    const qint64 total = count.step() ? count.number(0) : 0;
                    Statement query(db, "SELECT id, account, info FROM users WHERE instr(account, ?) > 0"
                                        " ORDER BY id LIMIT ? OFFSET ?");
                    // Pages count from 1: page 3 with limit 20 skips 40 rows. The fixed order by
                    // id gives each row one place in the paging.
                    query.bind(1, words).bind(2, qint64(limit)).bind(3, qint64(page - 1) * limit);
                    QJsonArray rows;
                    while (query.step()) {
                        // A broken info text gives an empty object, so vip_expired becomes 0 and
                        // area is left out of the record.
                        const QJsonObject info = QJsonDocument::fromJson(query.text(2).toUtf8()).object();
                        rows.append(QJsonObject{{"id", query.number(0)}, {"username", query.text(1)},
                                                {"vip_expired", info.value(QStringLiteral("vip_expired")).toDouble()},
                                                {"area", info.value(QStringLiteral("area"))}});
                    }
                    sendPage(response, total, rows);
                }));

    server.Post("/api/template/userTempalte",
                forStaff(context, [](const Staff &staff, LibraryStore &library, const Fields &fields, httplib::Response &response) {
                    if (!hasRights(staff, {QStringLiteral("khtd")}))
                        return refuseRight(response);
                    qint64 total = 0;
                    // Here the user id comes from the request, as staff look at a customer's
                    // designs; the khtd right checked above is what allows it.
                    const QJsonArray rows = library.savedDesigns(fields.number("user_id", 0, 0, INT_MAX), fields.text("keywords"),
                                                           fields.number("limit", 20, 1, kPageLimit),
                                                           fields.number("page", 1, 1, kPageMax), &total);
                    sendPage(response, total, withUrls(rows));
                }));

    server.Post("/api/template/userCutlog",
                forStaff(context, [context](const Staff &staff, LibraryStore &, const Fields &fields, httplib::Response &response) {
                    if (!hasRights(staff, {QStringLiteral("khtd")}))
                        return refuseRight(response);
                    qint64 total = 0;
                    // The cuts come from CuttingStore over the same connection, and withUrls gives
                    // them the same "url" field as the designs.
                    const QJsonArray rows = CuttingStore(context.store.database())
                                          .cuts(fields.number("user_id", 0, 0, INT_MAX), fields.text("keywords"),
                                                fields.number("limit", 20, 1, kPageLimit),
                                                fields.number("page", 1, 1, kPageMax), &total);
                    sendPage(response, total, withUrls(rows));
                }));
}

} // namespace

// Works on its own copy of the array. Fields that are absent or no text stay as they are, and
// without a configured link the rows go back unchanged.
QJsonArray withSignedAddresses(QJsonArray rows, const std::shared_ptr<const ObjectStorageLink> &objectStorage)
{
    if (!objectStorage || !objectStorage->isSet())
        return rows;
    for (QJsonValueRef row : rows) {
        QJsonObject record = row.toObject();
        for (const char *field : {"turl", "url", "image"}) {
            const QString name = QLatin1String(field);
            // Without this test, insert would add the field to records that lack it.
            if (record.value(name).isString())
                record.insert(name, objectStorage->signedAddress(record.value(name).toString()));
        }
        row = record;
    }
    return rows;
}

bool LibraryOptions::addDelay(const QString &rule)
{
    // A rule is a path, an optional ":" with text, then "=" and one to six digits of milliseconds.
    // "template/share:unshare=500" gives the key "template/share:unshare" and 500. The last "="
    // divides, so the text may hold one itself: "a:x=1=20" has the key "a:x=1". Six digits also
    // keep the number within an int.
    static const QRegularExpression form(QStringLiteral("^([A-Za-z_/]+(?::.+)?)=(\\d{1,6})$"));
    const QRegularExpressionMatch match = form.match(rule);
    if (!match.hasMatch())
        return false;
    delays.insert(match.captured(1), match.captured(2).toInt());
    return true;
}

void addLibraryRoutes(httplib::Server &server, BackendStore &store, std::mutex &storeLock, const LibraryOptions &options)
{
    // Must come before the routes are added: the myTemplateNew handler and withUrls read it
    // without a null test.
    g_options = &options;
    {
        // The inner scope releases the lock before the routes are added. prepare runs before the
        // optional seed import, so the import finds a prepared store.
        std::lock_guard<std::mutex> guard(storeLock);
        LibraryStore library(store.database());
        library.prepare();
        if (!options.seedFolder.isEmpty())
            library.importSeed(options.seedFolder);
    }
    const Context context{store, storeLock};
    addLibraryPaths(server, context);
    addSavedDesignPaths(server, context);
    addStaffTemplatePaths(server, context);
    addCustomerPaths(server, context);
}
