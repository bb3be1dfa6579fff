/* Stand-in for the Kq controller library. Each call is noted in the file
   FAKE_KQ_LOG with its arguments; the call named by FAKE_KQ_FAIL answers 7;
   the job bytes go to FAKE_KQ_OUT. */
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Opens and closes the log for each line, so a test can read it while the library is still loaded.
   Appending keeps the lines in call order. */
static void note(const char *text)
{
    const char *path = getenv("FAKE_KQ_LOG");
    FILE *f = path ? fopen(path, "a") : NULL;
    if (f) {
        fprintf(f, "%s\n", text);
        fclose(f);
    }
}

/* Only the call whose name matches exactly gets 7. Callers note themselves before they ask, so a
   failing call still appears in the log. */
static int16_t answer(const char *call)
{
    const char *failing = getenv("FAKE_KQ_FAIL");
    return (failing && strcmp(failing, call) == 0) ? 7 : 0;
}

int16_t OpenCard(uint16_t a, uint16_t b, char *text)
{
    (void)a;
    (void)b;
    (void)text;
    note("OpenCard");
    return answer("OpenCard");
}

int16_t CloseCard(void)
{
    note("CloseCard");
    return answer("CloseCard");
}

bool IsBusy(bool *busy)
{
    note("IsBusy");
    *busy = false;
    /* The answer is separate from the busy flag: the flag says "not busy" even when the call
       itself reports that the card is not ready. */
    return getenv("FAKE_KQ_NOT_READY") == NULL;
}

void SetWorkStartPosition(int32_t position)
{
    char line[64];
    snprintf(line, sizeof line, "SetWorkStartPosition %d", (int)position);
    note(line);
}

int16_t SetFeedParam(uint32_t mode, bool enable, double length)
{
    char line[96];
    snprintf(line, sizeof line, "SetFeedParam %u %d %.1f", (unsigned)mode, (int)enable, length);
    note(line);
    return answer("SetFeedParam");
}

int16_t SetSegmentitionParam(bool enable, double frame, double overlap)
{
    char line[96];
    snprintf(line, sizeof line, "SetSegmentitionParam %d %.1f %.1f", (int)enable, frame, overlap);
    note(line);
    return answer("SetSegmentitionParam");
}

int16_t GetLineData(char *bytes, uint32_t length)
{
    note("GetLineData");
    const char *path = getenv("FAKE_KQ_OUT");
    /* Binary append by length keeps zero bytes, and a second call would add to the first one's
       data. */
    FILE *f = path ? fopen(path, "ab") : NULL;
    if (f) {
        fwrite(bytes, 1, length, f);
        fclose(f);
    }
    return answer("GetLineData");
}

#ifndef FAKE_NO_START
int16_t StartProcess(void)
{
    note("StartProcess");
    return answer("StartProcess");
}
#endif
