/* A host program in plain C that loads the drawfilter library with dlopen and
 * drives its seven exported functions the way an outside host would. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "filter/drawfilter.h"

/* fontconfig, which the library's glyph outlines use, keeps its process-wide
 * configuration until exit; leak checking would report it. */
const char* __lsan_default_suppressions(void);
/* LeakSanitizer finds this hook by its name and reads the returned text as a suppression list. In
   a build without the sanitizer nothing calls it. */
const char* __lsan_default_suppressions(void) { return "leak:libfontconfig.so\n"; }

/* dlsym returns an untyped pointer, so the compiler cannot compare these signatures with the
   library's. A change to an exported function has to be repeated here by hand. */
typedef uint32_t (*DescribeFn)(uint8_t*, uint32_t*);
typedef uint32_t (*ConfigureFn)(const FltHostWindow*, uint64_t, const uint8_t*, uint32_t, const uint8_t*, uint32_t);
typedef void (*SetLmtFn)(uint32_t, double, double, uint32_t);
typedef uint32_t (*SyncFn)(void**);
typedef uint32_t (*StartFn)(void*);
typedef uint32_t (*ResultFn)(void**);
typedef uint32_t (*CancelFn)(void);

/* Filled by main before the first test runs. pCancel is also called from on_notify, on the
   library's worker thread. */
static DescribeFn pDescribe;
static ConfigureFn pConfigure;
static SetLmtFn pSetLmt;
static SyncFn pSync;
static StartFn pStart;
static ResultFn pResult;
static CancelFn pCancel;

/* A failed check is counted and the run goes on. main turns a count other than zero into exit
   status 1. */
static int failures = 0;
/* Template and then name of the scratch directory. mkdtemp rewrites it in place, so paths can be
   built from it only after that call in main. */
static char dir[256];

/* Does not leave the calling function on failure, which is why callers still guard a pointer with
   an if after checking it. The do/while wrapper makes the macro a single statement. */
#define CHECK(cond)                                                                 \
    do {                                                                            \
        if (!(cond)) {                                                              \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                             \
        }                                                                           \
    } while (0)
/* Evaluates each operand once and compares both as unsigned 64-bit values. A negative int is
   therefore widened first: -1 equals 0xffffffffffffffff, not 0xffffffff. */
#define CHECK_EQ(a, b)                                                                                        \
    do {                                                                                                      \
        unsigned long long va_ = (unsigned long long)(a), vb_ = (unsigned long long)(b);                      \
        if (va_ != vb_) {                                                                                     \
            fprintf(stderr, "%s:%d: %s == %s failed: 0x%llx vs 0x%llx\n", __FILE__, __LINE__, #a, #b, va_, vb_); \
            ++failures;                                                                                       \
        }                                                                                                     \
    } while (0)

/* ------------------------------------------------------------------ host window */

#define MAX_MESSAGES 4096
/* Guards the message log, the progress value and the blocking flags while a worker may be running.
   on_notify takes it on the worker thread and the tests take it on the main thread. */
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
/* Serves both directions: the worker announces messages on it and a test releases a parked worker
   with it. Each waiter therefore has to test its own condition again after waking. */
static pthread_cond_t cond = PTHREAD_COND_INITIALIZER;
/* Messages past the capacity are dropped, so a finish message arriving after that would never be
   found. With progress steps of at least 201 out of 10000, one import logs only about fifty. */
static uint64_t messages[MAX_MESSAGES];
static int messageCount = 0;
static int64_t lastLParam = 0;
static int blockAtProgress = 0;  /* the worker waits in the callback until released */
/* True only while the worker sits in the wait loop of on_notify, which tells a test that the
   import is under way and standing still. */
static int blocked = 0;
static int cancelInCallbackAt = 0; /* progress at which the callback cancels itself */
/* Written on the worker after the lock is released. test_cancel reads it only after waiting for
   the finish message, which comes later than the callback that stored it. */
static uint32_t cancelInCallbackResult = 0xFFFFFFFFu;
static uint32_t lastProgress = 0;
/* Never reset, so only the first dialog of the whole run gets the refused answer.
   test_describe_and_configure relies on it still being 0 when it starts. */
static int dialogAnswers = 0;
static int messageBoxes = 0;

/* Logs the message, then may park the worker or cancel the import, depending on the flags a test
   set before starting. The library waits for this function to return, so holding it here holds the
   import. */
static intptr_t on_notify(void* context, uint32_t message, uint64_t wParam, int64_t lParam)
{
    (void)context;
    if (message != FLT_WM_NOTIFY) return 0;
    pthread_mutex_lock(&lock);
    if (messageCount < MAX_MESSAGES) messages[messageCount++] = wParam;
    lastLParam = lParam;
    /* The base itself is excluded and base + 10000 is included, so the stored value runs from 1 to
       10000. Other codes leave the last progress as it was. */
    if (wParam > FLT_NOTIFY_PROGRESS_BASE && wParam <= FLT_NOTIFY_PROGRESS_BASE + 10000)
        lastProgress = (uint32_t)(wParam - FLT_NOTIFY_PROGRESS_BASE);
    pthread_cond_broadcast(&cond);
    /* pthread_cond_wait gives up the lock while the worker is parked, so the main thread can take
       it, see blocked and later clear blockAtProgress. The finish message never parks. */
    if (blockAtProgress && wParam > FLT_NOTIFY_PROGRESS_BASE && wParam < FLT_NOTIFY_FINISHED) {
        blocked = 1;
        pthread_cond_broadcast(&cond);
        while (blockAtProgress) pthread_cond_wait(&cond, &lock);
        blocked = 0;
    }
    /* Decided under the lock but acted on after it. With a threshold of 3000, a message at 2900
       passes and one at 3100 triggers the cancel. */
    int cancelNow = cancelInCallbackAt && lastProgress >= (uint32_t)cancelInCallbackAt && wParam < FLT_NOTIFY_FINISHED;
    /* Clearing the threshold makes the cancel happen once; lastProgress stays above it, so the
       next message would otherwise trigger a second one. */
    if (cancelNow) cancelInCallbackAt = 0;
    /* The mutex is not recursive. Releasing it before pCancel leaves it free for the main thread,
       and for a notification sent while the cancel is in progress. */
    pthread_mutex_unlock(&lock);
    if (cancelNow) cancelInCallbackResult = pCancel(); /* from the worker thread itself */
    return 0;
}

/* Widens each char to one 16-bit unit, which gives correct text for ASCII only. */
static void set_text(uint16_t* out, const char* text)
{
    size_t i = 0;
    /* The bound keeps one unit free for the terminator, so a longer text is cut to capacity - 1
       units and still ends in zero. */
    for (; text[i] && i + 1 < FLT_DIALOG_TEXT_CAPACITY; ++i) out[i] = (uint16_t)text[i];
    out[i] = 0;
}

/* First answer: "Other" with a refused value; then "Other" with 500 and the check box. */
static int32_t on_dialog(void* context, FltImportDialogData* data)
{
    (void)context;
    ++dialogAnswers;
    if (dialogAnswers == 1) {
        /* configure passed the precision "1016" for this case, so the dialog must open with that
           preset already chosen. */
        CHECK_EQ(data->choice, FLT_RESOLUTION_1016);
        data->choice = FLT_RESOLUTION_OTHER;
        /* 0.5 lies below the range named in the language text, 1 to 20000. The library must show a
           message box and call this function again. */
        set_text(data->precisionText, "0.5");
        return 1;
    }
    data->choice = FLT_RESOLUTION_OTHER;
    set_text(data->precisionText, "500");
    /* configure passed 0 for this setting, so a 1 in the description afterwards can only have come
       from the dialog. */
    data->moveToOrigin = 1;
    return 1;
}

/* Stands in for a user who presses OK. Each box must carry the error icon flag, and the tests set
   the counter to 0 before the call whose boxes they count. */
static int32_t on_message_box(void* context, const uint16_t* text, const uint16_t* caption, uint32_t flags)
{
    (void)context;
    (void)text;
    (void)caption;
    CHECK(flags & FLT_MB_ICONERROR);
    ++messageBoxes;
    return FLT_IDOK;
}

/* Every configure call passes this address. Static storage keeps the window and its callbacks
   valid for the whole run, also while a worker is using them. */
static FltHostWindow host;

/* Must run before pStart. Clearing the log afterwards could wipe out a finish message that had
   already come in, and the wait for it would then run to its deadline. */
static void reset_messages(void)
{
    pthread_mutex_lock(&lock);
    messageCount = 0;
    lastProgress = 0;
    pthread_mutex_unlock(&lock);
}

/* Every wait on the worker has a deadline: a lost message fails the check
 * instead of hanging the run. Called with the lock held. */
#define WAIT_SECONDS 300
static int wait_until(int (*ready)(void*), void* arg)
{
    struct timespec deadline;
    /* A condition variable with the default attributes measures its deadline on CLOCK_REALTIME.
       The deadline is absolute, so wakeups for other messages do not extend the wait. */
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += WAIT_SECONDS;
    /* After a timeout the condition is tested once more, since it may have become true just before
       the lock was taken again. */
    while (!ready(arg))
        if (pthread_cond_timedwait(&cond, &lock, &deadline) == ETIMEDOUT) return ready(arg);
    return 1;
}

/* Searches the whole log since the last reset, so a message that arrived before the wait began
   still counts. Runs with the lock held, through wait_until. */
static int message_seen(void* arg)
{
    uint64_t wParam = *(const uint64_t*)arg;
    for (int i = 0; i < messageCount; ++i)
        if (messages[i] == wParam) return 1;
    return 0;
}
static int worker_blocked(void* arg) { (void)arg; return blocked; }
/* Compares with >= because progress comes in jumps: a wait for 5000 may be satisfied by 5100, with
   5000 itself never reported. */
static int progress_reached(void* arg) { return lastProgress >= *(const uint32_t*)arg; }

/* Takes the lock itself, so the caller must not hold it. On return the message has been logged,
   but the callback that logged it may not have returned yet. */
static void wait_for_message(uint64_t wParam)
{
    pthread_mutex_lock(&lock);
    int seen = wait_until(message_seen, &wParam);
    pthread_mutex_unlock(&lock);
    if (!seen) fprintf(stderr, "no message 0x%llx within %d s\n", (unsigned long long)wParam, WAIT_SECONDS);
    CHECK(seen);
}

/* ------------------------------------------------------------------ helpers */

static uint32_t u32(const uint8_t* p) { return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24); }
/* The copy avoids a misaligned read from the byte buffer. It takes the bytes in the machine's own
   order, unlike u32, which puts them together lowest byte first. */
static double f64(const uint8_t* p)
{
    double d;
    memcpy(&d, p, 8);
    return d;
}

static void write_file(const char* path, const char* text)
{
    FILE* f = fopen(path, "wb");
    fputs(text, f);
    fclose(f);
}

/* Puts the arguments unescaped into the settings XML, so a path must not contain characters such
   as & or a double quote. The path need not exist; a missing file only shows at import. */
static uint32_t configure(const char* path, const char* precision, int showDialog, int moveToOrigin)
{
    char xml[2048];
    snprintf(xml, sizeof xml,
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<drawfilter>\r\n\t<FilePath value=\"%s\" />\r\n"
             "\t<Precision value=\"%s\" />\r\n\t<showDialog value=\"%d\" />\r\n\t<bMoveToOrigin value=\"%d\" />\r\n"
             "\t<bUnit value=\"0\" />\r\n</drawfilter>\r\n",
             path, precision, showDialog, moveToOrigin);
    static const char language[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                                   "<text id=\"7\" name=\"Error\"/>\r\n<text id=\"8\" name=\"1 to 20000\"/>\r\n"
                                   "<text id=\"9\" name=\"Cannot open the file\"/>\r\n";
    /* The second argument must come back as lParam in the notifications. It is wider than 32 bits,
       so a cut to 32 bits would show in test_async_import. */
    return pConfigure(&host, 0x1234567890ull, (const uint8_t*)xml, (uint32_t)strlen(xml), (const uint8_t*)language,
                      (uint32_t)strlen(language));
}

/* Asks for the size first, then for the text. The caller frees the result. It cannot be used while
   an import runs, because pDescribe then answers busy. */
static char* describe(void)
{
    uint32_t size = 0;
    /* A null buffer counts as too small: the call fails but still stores the size needed. */
    CHECK_EQ(pDescribe(NULL, &size), FLT_STATUS_FAILURE);
    /* The extra zeroed byte terminates the text, so that callers can use strstr on it. */
    char* text = calloc(size + 1, 1);
    uint32_t got = size;
    CHECK_EQ(pDescribe((uint8_t*)text, &got), FLT_STATUS_OK);
    CHECK_EQ(got, size);
    return text;
}

/* ------------------------------------------------------------------ tests */

static void test_exports(const char* libPath, void* lib)
{
    const char* names[] = {"fltAsyncCancel", "fltAsyncStart", "fltConfigure", "fltDescribe",
                           "fltGetResult",   "fltSetLmtParam", "fltSyncHandle"};
    for (int i = 0; i < 7; ++i) CHECK(dlsym(lib, names[i]) != NULL);
    /* An internal function must not be reachable from outside the library. */
    CHECK(dlsym(lib, "ReadPltFile") == NULL);

    /* dlsym can only confirm names that are asked for. Listing the dynamic symbol table also finds
       exports nobody expected. */
    char cmd[1024];
    snprintf(cmd, sizeof cmd, "nm -D --defined-only '%s' 2>/dev/null", libPath);
    FILE* p = popen(cmd, "r");
    if (!p) {
        fprintf(stderr, "nm not available: symbol table check skipped\n");
        return;
    }
    char line[1024];
    int count = 0, known = 0;
    while (fgets(line, sizeof line, p)) {
        char addr[64], type[8], name[512];
        /* Keeps only lines with address, type and name. Each width is one less than its array,
           leaving room for the terminator. */
        if (sscanf(line, "%63s %7s %511s", addr, type, name) != 3) continue;
        ++count;
        int ok = 0;
        for (int i = 0; i < 7; ++i)
            if (strcmp(name, names[i]) == 0) ok = 1;
        if (ok)
            ++known;
        else
            fprintf(stderr, "unexpected exported symbol: %s", line);
    }
    pclose(p);
    /* The two counts work together: seven symbols in all, and all seven known, means that no
       export is missing and none is extra. */
    CHECK_EQ(count, 7);
    CHECK_EQ(known, 7);
}

static void test_describe_and_configure(void)
{
    CHECK_EQ(pDescribe(NULL, NULL), FLT_STATUS_FAILURE);
    uint32_t size = 0;
    CHECK_EQ(pDescribe(NULL, &size), FLT_STATUS_FAILURE);
    CHECK(size > 3);
    uint8_t* small = malloc(size);
    /* One byte short is the boundary case: the call must refuse and replace the size passed in
       with the one needed. */
    uint32_t less = size - 1;
    CHECK_EQ(pDescribe(small, &less), FLT_STATUS_FAILURE);
    CHECK_EQ(less, size);
    free(small);
    char* text = describe();
    /* The description starts with the UTF-8 byte order mark. */
    CHECK(memcmp(text, "\xEF\xBB\xBF", 3) == 0);
    CHECK(strstr(text, "drawfilter") != NULL);
    CHECK(strstr(text, "\"1016\"") != NULL);
    free(text);

    /* Without a dialog: written back. */
    CHECK_EQ(configure("x.plt", "1016", 0, 1), FLT_STATUS_OK);
    text = describe();
    /* The value comes back as a number with two decimals, not as the text that was passed in. */
    CHECK(strstr(text, "\"1016.00\"") != NULL);
    free(text);

    /* Out of range: 0 and nothing changes. */
    CHECK_EQ(configure("y.plt", "20000.5", 1, 0), FLT_STATUS_OK);
    /* The dialog was asked for, but the precision just above 20000 ends the call before any dialog
       opens, and the status is still OK. */
    CHECK_EQ(dialogAnswers, 0);

    /* A FilePath longer than the path buffer is refused. */
    char longPath[400];
    memset(longPath, 'a', 300);
    longPath[300] = 0;
    CHECK_EQ(configure(longPath, "1016", 0, 0), FLT_STATUS_FAILURE);

    /* With the dialog: a refused value keeps it open with a message, then 500. */
    messageBoxes = 0;
    CHECK_EQ(configure("z.plt", "1016", 1, 0), FLT_STATUS_OK);
    CHECK_EQ(dialogAnswers, 2);
    CHECK_EQ(messageBoxes, 1);
    text = describe();
    CHECK(strstr(text, "\"500.00\"") != NULL);
    /* Either spacing around the equals sign is accepted; only the value matters. */
    CHECK(strstr(text, "<bMoveToOrigin value = \"1\"") != NULL || strstr(text, "<bMoveToOrigin value=\"1\"") != NULL);
    free(text);
}

/* Walks the FLAT buffer of "SP1;PU0,0;PD100,0,100,100;PU;" at Precision 1016. */
static void check_small_flat(const uint8_t* buf)
{
    CHECK(memcmp(buf, "FLAT", 4) == 0);
    CHECK_EQ(u32(buf + 4), 0);
    /* The total covers the 16-byte header, the 1088-byte layer and the group: 16 + 1088 + 5128 =
       6232 bytes for this drawing. */
    uint32_t total = u32(buf + 8);
    CHECK_EQ(u32(buf + 12), 0);
    const uint8_t* layer = buf + 16;
    CHECK(memcmp(layer, "FLAT", 4) == 0);
    CHECK_EQ(u32(layer + 4), 1);
    CHECK_EQ(u32(layer + 8), 1088);
    CHECK_EQ(u32(layer + 16), 0); /* pen 1 is layer 0 */
    const uint8_t* group = layer + 1088;
    CHECK_EQ(u32(group + 4), 10);
    uint32_t groupSize = u32(group + 8);
    CHECK_EQ(16 + 1088 + groupSize, total);
    /* The group's own data takes 2432 bytes and its first record follows directly. */
    const uint8_t* line = group + 2432;
    CHECK(memcmp(line, "FLAT", 4) == 0);
    CHECK_EQ(u32(line + 4), 11);
    /* A line record has 2600 fixed bytes and 32 for each point, here 2600 + 96 = 2696. */
    CHECK_EQ(u32(line + 8), 2600 + 3 * 32);
    CHECK_EQ(groupSize, 2432 + 2600 + 3 * 32);
    CHECK_EQ(u32(line + 16), 0); /* layer id of the line */
    CHECK_EQ(u32(line + 2556), 3);
    /* At 1016 units per inch one unit is 25400 / 1016 = 25 micrometres, so 100 units become 2500.
       The pen-up position is the first point, and the closing PU adds none. */
    const double expect[3][2] = {{0, 0}, {2500, 0}, {2500, 2500}};
    for (int i = 0; i < 3; ++i) {
        const uint8_t* pt = line + 2600 + 32 * i;
        CHECK(f64(pt) == expect[i][0]);
        CHECK(f64(pt + 8) == expect[i][1]);
        CHECK(f64(pt + 16) == 0.0);
        CHECK_EQ(u32(pt + 24), 10000);
    }
}

/* Set in main. The small and the big file are written there, while the missing one is never
   created. */
static char smallPath[512], bigPath[512], missingPath[512];

static void test_sync_import(void)
{
    void* result = NULL;
    CHECK_EQ(pResult(&result), FLT_STATUS_NOTHING);
    CHECK_EQ(configure(smallPath, "1016", 0, 0), FLT_STATUS_OK);
    CHECK_EQ(pSync(&result), FLT_STATUS_OK);
    CHECK(result != NULL);
    if (result) check_small_flat(result);
    /* Synchronous: no messages. */
    CHECK_EQ(messageCount, 0);
    /* The state stays Done: fltGetResult builds the same drawing again. */
    void* again = NULL;
    CHECK_EQ(pResult(&again), FLT_STATUS_OK);
    /* The first buffer is still held, so a second drawing must have an address of its own. */
    CHECK(again != NULL && again != result);
    if (again) check_small_flat(again);
    /* Fetching the result used up the Done state. */
    CHECK_EQ(pResult(&again), FLT_STATUS_NOTHING);
    /* The first buffer is still valid after being replaced. */
    check_small_flat(result);

    /* A file that cannot be opened: 0, the previous drawing, a message box. */
    messageBoxes = 0;
    CHECK_EQ(configure(missingPath, "1016", 0, 0), FLT_STATUS_OK);
    void* kept = NULL;
    CHECK_EQ(pSync(&kept), FLT_STATUS_OK);
    CHECK(kept != NULL);
    if (kept) check_small_flat(kept);
    CHECK_EQ(messageBoxes, 1);
    /* A failure is reported once by pResult, even though pSync returned OK with the previous
       drawing; after that the state is idle. */
    CHECK_EQ(pResult(&kept), FLT_STATUS_FAILURE);
    CHECK_EQ(pResult(&kept), FLT_STATUS_NOTHING);
}

/* A directory, a device or a pipe fails to open as a missing file does, and
 * the pipe is not waited on. */
static void test_not_a_regular_file(void)
{
    char fifo[512];
    snprintf(fifo, sizeof fifo, "%s/fifo.plt", dir);
    /* Nothing opens this pipe for writing, so an ordinary blocking open for reading would hang the
       test. */
    CHECK(mkfifo(fifo, 0600) == 0);
    const char* paths[] = {dir, "/dev/null", fifo};
    for (int i = 0; i < 3; ++i) {
        messageBoxes = 0;
        CHECK_EQ(configure(paths[i], "1016", 0, 0), FLT_STATUS_OK);
        void* kept = NULL;
        CHECK_EQ(pSync(&kept), FLT_STATUS_OK);
        /* The drawing handed back is the small one that test_sync_import left behind, so this test
           has to run after it. */
        if (kept) check_small_flat(kept);
        CHECK_EQ(messageBoxes, 1);
        CHECK_EQ(pResult(&kept), FLT_STATUS_FAILURE);
        CHECK_EQ(pResult(&kept), FLT_STATUS_NOTHING);
    }
    unlink(fifo);
}

/* Run under an address-space cap: imports that need more memory than the cap
 * end with the failure code, synchronous and asynchronous, and the process
 * goes on to import a small file. */
static void import_expecting_failure(const char* path)
{
    void* r = NULL;
    CHECK_EQ(configure(path, "1016", 0, 0), FLT_STATUS_OK);
    /* Running out of memory differs from a file that will not open: the call itself fails and no
       previous drawing is handed back. */
    CHECK_EQ(pSync(&r), FLT_STATUS_FAILURE);
    CHECK(r == NULL);
    CHECK_EQ(pResult(&r), FLT_STATUS_FAILURE);
    CHECK_EQ(pResult(&r), FLT_STATUS_NOTHING);

    reset_messages();
    CHECK_EQ(pStart(NULL), FLT_STATUS_OK);
    /* The finish message is sent for a failed import too; only pResult tells the outcomes apart. */
    wait_for_message(FLT_NOTIFY_FINISHED);
    CHECK_EQ(pResult(&r), FLT_STATUS_FAILURE);
    CHECK_EQ(pResult(&r), FLT_STATUS_NOTHING);
}

/* The cap is set by whoever starts the program, not here. Without one, the imports expected to
   fail may succeed. */
static int run_memory_cap(void)
{
    char groupsPath[512], pointsPath[512];
    snprintf(groupsPath, sizeof groupsPath, "%s/groups.plt", dir);
    snprintf(pointsPath, sizeof pointsPath, "%s/points.plt", dir);
    FILE* f = fopen(groupsPath, "wb");
    /* One million short commands make only 4 MB of text, so it is the imported form that has to
       exceed the cap, not the file. */
    for (int i = 0; i < 1000000; ++i) fputs("GS;\n", f);
    fclose(f);
    f = fopen(pointsPath, "wb");
    fputs("PU0,0;PD", f);
    /* Each round adds two points in ten characters: 25 MB of text becomes five million points, or
       160 MB at 32 bytes a point. */
    for (int i = 0; i < 2500000; ++i) fputs("10,10,0,0,", f);
    fputs("0,10;\n", f);
    fclose(f);

    /* A sparse file of 1 GB: its text alone does not fit. */
    char sparsePath[512];
    snprintf(sparsePath, sizeof sparsePath, "%s/sparse.plt", dir);
    f = fopen(sparsePath, "wb");
    CHECK(f != NULL && ftruncate(fileno(f), 1L << 30) == 0);
    if (f) fclose(f);

    import_expecting_failure(groupsPath);
    import_expecting_failure(pointsPath);
    import_expecting_failure(sparsePath);

    void* r = NULL;
    CHECK_EQ(configure(smallPath, "1016", 0, 0), FLT_STATUS_OK);
    CHECK_EQ(pSync(&r), FLT_STATUS_OK);
    if (r) check_small_flat(r);
    /* The synchronous import left a result waiting. Cancelling drops it, so the result fetched
       below comes from the asynchronous run. */
    CHECK_EQ(pCancel(), FLT_STATUS_OK);
    reset_messages();
    CHECK_EQ(pStart(NULL), FLT_STATUS_OK);
    wait_for_message(FLT_NOTIFY_FINISHED);
    r = NULL;
    CHECK_EQ(pResult(&r), FLT_STATUS_OK);
    if (r) check_small_flat(r);

    unlink(groupsPath);
    unlink(pointsPath);
    unlink(sparsePath);
    return failures;
}

static void make_big_file(void)
{
    FILE* f = fopen(bigPath, "wb");
    fputs("IN;SP1;", f);
    /* Starts at 7, the length of the "IN;SP1;" just written, and grows by what fprintf reports
       until the file reaches 20 MB. */
    long written = 7;
    unsigned i = 0;
    while (written < 20L * 1024 * 1024) {
        /* x runs from 0 to 39999, then starts again with y 10 higher: i = 40000 gives x = 0, y =
           10. */
        int x = (int)(i % 40000), y = (int)((i / 40000) * 10);
        written += fprintf(f, "PU%d,%d;PD%d,%d,%d,%d;\n", x, y, x + 100, y, x + 100, y + 100);
        ++i;
    }
    fputs("PU0,0;SP0;", f);
    fclose(f);
}

static void test_async_import(void)
{
    CHECK_EQ(configure(bigPath, "1016", 0, 0), FLT_STATUS_OK);
    reset_messages();
    CHECK_EQ(pStart(NULL), FLT_STATUS_OK);
    wait_for_message(FLT_NOTIFY_FINISHED);
    pthread_mutex_lock(&lock);
    CHECK(messageCount >= 4);
    CHECK_EQ(messages[0], FLT_NOTIFY_STARTED);
    uint64_t prev = FLT_NOTIFY_PROGRESS_BASE;
    int steps = 0;
    /* Leaves out the first and last entries, the start and finish messages, so that only progress
       is examined. */
    for (int i = 1; i < messageCount - 1; ++i) {
        CHECK(messages[i] > prev);
        /* Two steps may be shorter than 201: the first, which has no earlier progress to measure
           from, and the last, which always lands on 10000. */
        if (i > 1 || prev > FLT_NOTIFY_PROGRESS_BASE) CHECK(messages[i] - prev >= 201 || messages[i] == FLT_NOTIFY_PROGRESS_BASE + 10000);
        prev = messages[i];
        ++steps;
    }
    CHECK(steps >= 10);
    CHECK_EQ(messages[messageCount - 2], FLT_NOTIFY_PROGRESS_BASE + 10000);
    CHECK_EQ(messages[messageCount - 1], FLT_NOTIFY_FINISHED);
    CHECK_EQ(lastLParam, 0x1234567890ll);
    pthread_mutex_unlock(&lock);

    void* result = NULL;
    /* The state is set before the end message goes out. */
    uint32_t r = pResult(&result);
    CHECK_EQ(r, FLT_STATUS_OK);
    CHECK(result != NULL);
    if (result) {
        CHECK(memcmp(result, "FLAT", 4) == 0);
        /* Offset 8 holds the total size, which must show that the big file was imported and not
           the small drawing from before. */
        CHECK(u32((const uint8_t*)result + 8) > 1000000);
    }
}

static void test_cancel(void)
{
    /* The previous drawing: the small file. */
    void* before = NULL;
    CHECK_EQ(configure(smallPath, "1016", 0, 0), FLT_STATUS_OK);
    CHECK_EQ(pSync(&before), FLT_STATUS_OK);
    /* Fetching the result returns the state to idle, while the library keeps the small drawing as
       the previous one. The rest of this test depends on that. */
    CHECK_EQ(pResult(&before), FLT_STATUS_OK);

    /* Half-way through the big file, hold the worker in its callback and
     * check the busy answers, then cancel from this thread. */
    CHECK_EQ(configure(bigPath, "1016", 0, 0), FLT_STATUS_OK);
    reset_messages();
    pthread_mutex_lock(&lock);
    /* Set before the start so that the first progress message already parks the worker. */
    blockAtProgress = 1;
    pthread_mutex_unlock(&lock);
    CHECK_EQ(pStart(NULL), FLT_STATUS_OK);
    pthread_mutex_lock(&lock);
    CHECK(wait_until(worker_blocked, NULL));
    pthread_mutex_unlock(&lock);
    void* r = NULL;
    uint32_t size = 0;
    /* The worker cannot move on while parked, so these busy answers do not depend on timing. */
    CHECK_EQ(pStart(NULL), FLT_STATUS_BUSY);
    CHECK_EQ(pResult(&r), FLT_STATUS_BUSY);
    CHECK_EQ(pSync(&r), FLT_STATUS_BUSY);
    CHECK_EQ(pDescribe(NULL, &size), FLT_STATUS_BUSY);
    CHECK_EQ(configure(bigPath, "1016", 0, 0), FLT_STATUS_BUSY);
    pSetLmt(0, 1000, 2000, 0); /* taken in any state */
    pSetLmt(3, 0, 0, 0);
    /* Let it run on to about half, then cancel. */
    pthread_mutex_lock(&lock);
    blockAtProgress = 0;
    pthread_cond_broadcast(&cond);
    uint32_t half = 5000;
    CHECK(wait_until(progress_reached, &half));
    pthread_mutex_unlock(&lock);
    CHECK_EQ(pCancel(), FLT_STATUS_OK);
    wait_for_message(FLT_NOTIFY_FINISHED);
    pthread_mutex_lock(&lock);
    /* The import stopped before its end, so the finish message came from the cancel and not from a
       completed read. */
    CHECK(lastProgress < 10000);
    pthread_mutex_unlock(&lock);
    CHECK_EQ(pResult(&r), FLT_STATUS_NOTHING);
    CHECK_EQ(pCancel(), FLT_STATUS_NOTHING);

    /* The drawing is still the small one: a failed read hands it back. */
    CHECK_EQ(configure(missingPath, "1016", 0, 0), FLT_STATUS_OK);
    void* kept = NULL;
    CHECK_EQ(pSync(&kept), FLT_STATUS_OK);
    if (kept) check_small_flat(kept);
    CHECK_EQ(pCancel(), FLT_STATUS_OK); /* Failed: back to Idle */
    CHECK_EQ(pResult(&kept), FLT_STATUS_NOTHING);

    /* A cancel from inside the notification callback returns at once. */
    CHECK_EQ(configure(bigPath, "1016", 0, 0), FLT_STATUS_OK);
    reset_messages();
    /* No worker is running yet, so the threshold can be set without the lock. */
    cancelInCallbackAt = 3000;
    CHECK_EQ(pStart(NULL), FLT_STATUS_OK);
    wait_for_message(FLT_NOTIFY_FINISHED);
    CHECK_EQ(cancelInCallbackResult, FLT_STATUS_OK);
    CHECK_EQ(pResult(&r), FLT_STATUS_NOTHING);
    CHECK_EQ(configure(missingPath, "1016", 0, 0), FLT_STATUS_OK);
    CHECK_EQ(pSync(&kept), FLT_STATUS_OK);
    if (kept) check_small_flat(kept);
    pCancel();
}

/* A label becomes a text record with its content. */
static void test_label_import(void)
{
    char labelPath[512];
    snprintf(labelPath, sizeof labelPath, "%s/label.plt", dir);
    /* The byte \003 ends the label text; the semicolon and line feeds after it are not part of the
       label. */
    write_file(labelPath, "SP1;PU100,100;SI0.5,1;LBAB\003;\n\n\n");
    CHECK_EQ(configure(labelPath, "1016", 0, 0), FLT_STATUS_OK);
    void* r = NULL;
    CHECK_EQ(pSync(&r), FLT_STATUS_OK);
    if (r) {
        const uint8_t* buf = r;
        const uint8_t* group = buf + 16 + 1088;
        CHECK_EQ(u32(group + 4), 10);
        const uint8_t* text = group + 2432;
        CHECK_EQ(u32(text + 4), 14);
        CHECK_EQ(u32(text + 8), 5888);
        CHECK_EQ(u32(text + 16), 0);
        /* The text is stored in 16-bit units, low byte first: A at 2424, B at 2426 and the
           terminator at 2428. */
        CHECK(text[2424] == 'A' && text[2425] == 0 && text[2426] == 'B' && text[2428] == 0);
        /* The frame starts at the pen: 100 plot units are 2500 micrometres. */
        CHECK(f64(text + 5512) == 2500.0);
        CHECK(f64(text + 5512 + 8) == 2500.0);
    }
    CHECK_EQ(pResult(&r), FLT_STATUS_OK);
    unlink(labelPath);
}

static void test_state_machine(void)
{
    void* r = NULL;
    /* Asynchronous failed open: Failed once, then Idle; the end is announced. */
    CHECK_EQ(configure(missingPath, "1016", 0, 0), FLT_STATUS_OK);
    reset_messages();
    CHECK_EQ(pStart(NULL), FLT_STATUS_OK);
    wait_for_message(FLT_NOTIFY_FINISHED);
    CHECK_EQ(pResult(&r), FLT_STATUS_FAILURE);
    CHECK_EQ(pResult(&r), FLT_STATUS_NOTHING);
    /* A cancel with nothing running after a failed open does not wait. */
    CHECK_EQ(pCancel(), FLT_STATUS_NOTHING);

    /* Finished, then cancelled: the result is dropped. */
    CHECK_EQ(configure(smallPath, "1016", 0, 0), FLT_STATUS_OK);
    reset_messages();
    CHECK_EQ(pStart(NULL), FLT_STATUS_OK);
    wait_for_message(FLT_NOTIFY_FINISHED);
    /* The import had already finished, yet the cancel answers OK because a result was still
       waiting to be dropped. */
    CHECK_EQ(pCancel(), FLT_STATUS_OK);
    CHECK_EQ(pResult(&r), FLT_STATUS_NOTHING);

    /* A file of three bytes imports to an empty drawing. */
    char tiny[512];
    snprintf(tiny, sizeof tiny, "%s/tiny.plt", dir);
    write_file(tiny, "PD;");
    CHECK_EQ(configure(tiny, "1016", 0, 0), FLT_STATUS_OK);
    CHECK_EQ(pSync(&r), FLT_STATUS_OK);
    CHECK_EQ(pResult(&r), FLT_STATUS_OK);
}

int main(int argc, char** argv)
{
    const char* libPath = argc > 1 ? argv[1] : DRAWFILTER_LIBRARY;
    /* RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test. RTLD_LOCAL
       keeps the library's names out of the global scope. */
    void* lib = dlopen(libPath, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "cannot load %s: %s\n", libPath, dlerror());
        return 1;
    }
    pDescribe = (DescribeFn)dlsym(lib, "fltDescribe");
    pConfigure = (ConfigureFn)dlsym(lib, "fltConfigure");
    pSetLmt = (SetLmtFn)dlsym(lib, "fltSetLmtParam");
    pSync = (SyncFn)dlsym(lib, "fltSyncHandle");
    pStart = (StartFn)dlsym(lib, "fltAsyncStart");
    pResult = (ResultFn)dlsym(lib, "fltGetResult");
    pCancel = (CancelFn)dlsym(lib, "fltAsyncCancel");
    if (!pDescribe || !pConfigure || !pSetLmt || !pSync || !pStart || !pResult || !pCancel) {
        fprintf(stderr, "missing export\n");
        return 1;
    }
    host.structSize = sizeof host;
    host.context = NULL;
    host.notify = on_notify;
    host.importDialog = on_dialog;
    host.messageBox = on_message_box;

    snprintf(dir, sizeof dir, "/tmp/drawfilter_host_XXXXXX");
    if (!mkdtemp(dir)) return 1;
    snprintf(smallPath, sizeof smallPath, "%s/small.plt", dir);
    snprintf(bigPath, sizeof bigPath, "%s/big.plt", dir);
    snprintf(missingPath, sizeof missingPath, "%s/missing.plt", dir);
    write_file(smallPath, "SP1;PU0,0;PD100,0,100,100;PU;");
    /* This mode returns before the big file is made and runs none of the ordinary tests. */
    if (argc > 2 && strcmp(argv[2], "--memory-cap") == 0) {
        run_memory_cap();
        unlink(smallPath);
        rmdir(dir);
        if (failures) fprintf(stderr, "%d check(s) failed\n", failures);
        return failures ? 1 : 0;
    }
    make_big_file();

    /* The order matters: the description is checked before any configuration, the first
       synchronous import needs an empty message log, and later tests expect the small drawing left
       by earlier ones. */
    test_exports(libPath, lib);
    test_describe_and_configure();
    test_sync_import();
    test_not_a_regular_file();
    test_async_import();
    test_cancel();
    test_label_import();
    test_state_machine();

    unlink(smallPath);
    unlink(bigPath);
    char tiny[512];
    /* test_state_machine leaves this file behind. It has to go first, since rmdir removes only an
       empty directory. */
    snprintf(tiny, sizeof tiny, "%s/tiny.plt", dir);
    unlink(tiny);
    rmdir(dir);
    dlclose(lib);
    if (failures) {
        fprintf(stderr, "%d check(s) failed\n", failures);
        return 1;
    }
    printf("all host checks passed\n");
    return 0;
}
