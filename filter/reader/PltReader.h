#pragma once
#include "LimitSets.h"

#include "filter/core/GPoint.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class GGraph;
class GGroup;
class GLine;

// The state machine that turns plot-file text into a root group of lines,
// curves, arcs, labels and groups. All of its state belongs to one read,
// the open-group stack and the last classified object included.
class PltReader {
public:
    // What the reader asks of the import around it.
    class Hooks {
    public:
        virtual ~Hooks() = default;
        virtual bool CancelRequested() = 0;
        // Progress in hundredths of a percent; only called for asynchronous reads.
        virtual void Progress(uint32_t value) = 0;
    };

    struct Options {
        double precision = 1016.0;
        int unit = 0;         // 1: plot units as they stand
        int moveToOrigin = 0;
        bool async = false;   // report progress
    };

    // A layer the drawing needs and may not have yet.
    struct LayerRequest {
        uint32_t id;
        bool fromPen; // SP makes layers with the layer's defaults, limit sets from the import's layer record
    };

    // existingLayers: ids the drawing has when the read starts.
    PltReader(const Options& options, const LimitSets* limits, Hooks* hooks, std::vector<uint32_t> existingLayers);
    ~PltReader();
    PltReader(const PltReader&) = delete;
    PltReader& operator=(const PltReader&) = delete;

    enum Outcome { Finished, Cancelled };

    // Scans text[0..size); text must hold size + 1 bytes, the last one ";".
    Outcome Scan(char* text, size_t size);

    // The pen, mode, scaling and label state at a position of the text from
    // which the rest can be read without the objects made before it.
    struct Resume {
        size_t pos = 0;
        GPoint cur;
        int absolute = 1;
        bool penDown = false;
        uint32_t pen = 0;
        double scale[4] = {1, 1, 0, 0}; // scale x, y, offset x, y
        double points[4] = {};          // P1, P2
        double range[4] = {};           // Xmin, Xmax, Ymin, Ymax
        double widthFactor = 0, heightFactor = 0, direction = 0;
        char terminator = 3;
    };
    // Reads the whole text without making objects, reporting progress and
    // honouring cancel as Scan does, and notes resume points about every
    // bytes apart.
    Outcome FindResumePoints(char* text, size_t size, size_t every, std::vector<Resume>* out);
    // The same, handing each resume point on as soon as it is found.
    using ResumeSink = std::function<void(const Resume&)>;
    Outcome FindResumePoints(char* text, size_t size, size_t every, const ResumeSink& sink);
    // Reads the text from a resume point (the start when from is null) up to
    // the position to, which must be a resume point or the end.
    Outcome ScanPart(char* text, size_t size, const Resume* from, size_t to);
    // Appends the drawings of the parts that follow this one, in order, and
    // ends the read as Scan does, without the final progress.
    void Join(std::vector<std::unique_ptr<PltReader>>& rest);
    void FinalProgress();

    // The drawing read; the caller owns it. Null after a cancel.
    GGroup* TakeRoot();
    const std::vector<LayerRequest>& Layers() const { return m_layers; }

private:
    struct Pair {
        double u, v;
    };

    // Numbers of a command's parameters, at most max of them.
    uint32_t Numbers(const char* p, const char* end, double* out, uint32_t max);
    uint32_t ParamsEnd(size_t pos) const;

    GPoint Absolute(double u, double v) const;
    GPoint Relative(double u, double v) const;
    double ConvX(double v) const;
    double ConvY(double v) const;

    void Begin(char* text, size_t size);
    Outcome Run(size_t pos, size_t to);
    void Progress(size_t at);
    bool CanResume() const;
    Resume Save(size_t pos) const;
    void Restore(const Resume& r);
    // The open line's last point; false when no line is open or it has none.
    bool OpenLineEnd(GPoint* out) const;

    GGroup* CurrentGroup() const;
    void NeedLayer(uint32_t id, bool fromPen);
    bool HasLayer(uint32_t id) const;

    // A new line, with room for the start and this many points.
    void OpenLine(size_t points);
    void PointRule(const GPoint& pt);
    void DropEmptyLine();
    void Forget(GGraph* g);
    void Classify(GGraph* g);
    void ApplyLayerLimits(const char* mnemonic, GGraph* object);
    void AddObject(GGraph* g);

    size_t CmdDraw(size_t pos, int mode);
    size_t CmdMove(size_t pos, bool absolute);
    void MovedTo();
    void CloseLine();
    size_t CmdPU(size_t pos, bool* skipped);
    size_t CmdPA(size_t pos, bool relative);
    size_t CmdSP(size_t pos);
    void CmdGS();
    void CmdGE();
    size_t CmdIR(size_t pos);
    size_t CmdSC(size_t pos);
    size_t CmdSI(size_t pos, bool relative);
    size_t CmdDI(size_t pos);
    size_t CmdLB(size_t pos);
    void CmdCI(size_t pos);
    size_t CmdBZ(size_t pos, bool relative);
    size_t CmdAA(size_t pos, bool relative);
    size_t CmdAT(size_t pos, bool relative);
    void Rescale();
    void Finish(bool progress);

    Options m_options;
    const LimitSets* m_limits;
    LimitSets::Snapshot m_limitSnap;
    Hooks* m_hooks;
    std::vector<uint32_t> m_knownLayers;
    std::vector<LayerRequest> m_layers;

    char* m_text = nullptr;
    size_t m_size = 0;
    const char* m_end = nullptr; // one past the appended ";"

    GPoint m_cur;
    int m_pendingStart = 0;
    int m_lineOpen = 0;
    GLine* m_line = nullptr;
    GGraph* m_object = nullptr;
    int m_absolute = 1;
    bool m_penDown = false;
    uint32_t m_pen = 0;
    double m_scaleX = 1.0, m_scaleY = 1.0, m_offsetX = 0.0, m_offsetY = 0.0;
    double m_p1x = 0, m_p1y = 0, m_p2x = 0, m_p2y = 0;
    double m_xmin = 0, m_xmax = 0, m_ymin = 0, m_ymax = 0;
    double m_widthFactor = 0.0, m_heightFactor = 0.0;
    double m_direction = 0.0;
    char m_terminator = 3;
    uint32_t m_baseHeight = 25400;
    double m_factor = 25.0;

    std::unique_ptr<GGroup> m_root;
    std::vector<std::unique_ptr<GGroup>> m_openGroups; // freed before the root
    std::vector<double> m_numbers; // a PD command's numbers, kept between commands
    char m_lastMnemonic[3] = {0, 0, 0};
    GGraph* m_lastClassified = nullptr;

    uint32_t m_progressSent = 0;
    bool m_progressDone = false;
    bool m_ended = false;
    size_t m_stop = 0;
    double m_perByte = 0.0;

    // A dry read keeps only the state: the open line's point count and end
    // stand in for the line, a count for the open groups.
    bool m_dry = false;
    uint32_t m_linePoints = 0;
    GPoint m_lineLast;
    uint32_t m_dryGroups = 0;
    bool m_uncertain = false; // the state past here depends on the drawing
    size_t m_resumeEvery = 0, m_nextResume = 0;
    const ResumeSink* m_resumeSink = nullptr;
};
