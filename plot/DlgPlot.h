#pragma once

#include <QByteArray>
#include <QColor>
#include <QDialog>
#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <memory>

class AbstractPlotter;
class CSVGDocument;
class ConsumptionArea;
class DialogProgress;
class UICut;

// The modal dialog through which a drawing is cut: preview, material
// consumption, the account's machines attached to this computer, the
// cutting options, and the Plot button that runs the job.
class DlgPlot : public QDialog
{
    Q_OBJECT

public:
    // The document must outlive the dialog. The login token and the back
    // end's address come from the settings store and the settings.
    DlgPlot(CSVGDocument *document, const QString &name, QWidget *parent = nullptr);
    ~DlgPlot() override;

    UICut *form() const { return ui.get(); }
    CSVGDocument *ownCopy() const { return m_ownCopy.get(); }
    const QByteArray &plotData() const { return m_plotData; }
    AbstractPlotter *plotter() const { return m_plotter; }
    double area() const { return m_area; }
    double drawingLength() const { return m_drawingLength; }
    double materialWidth() const { return m_materialWidth; }
    // The machine record of the current item; empty without one.
    QJsonObject currentMachine() const;

    // One job from the exported drawing in svgPath, which becomes the own
    // copy: confirmation, conversion, framing, driver, opening; emits
    // start_plot when the device is open. The Plot button runs the same job
    // on the own copy in memory.
    void plotFile(const QString &svgPath);

signals:
    void start_plot();
    void finish_plot();
    void please_plotter_openSerial();
    void please_plotter_closeSerial();

public slots:
    void do_refreshSerialList();
    void updatePreview();
    void do_plot();
    void handle_plotData(const QByteArray &data);
    void on_plot();
    void handle_plotfinished(int iRet);
    void handle_newConsoleText(QString text, QColor textColor);
    void handle_newConsoleText(QString text);
    void handle_computeArea(double area);
    void handle_cutarea(QString area);
    void handle_serialPortChanged(int index);
    void handle_plottingEta(double seconds);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct FrameParameters
    {
        double frame = -1.0;
        double overlap = 0.0;
        int first = 0;
        int end = 2147483646;
        bool cutOff = false;
    };

    // How the Plot button's job makes its drawing of the own copy.
    struct JobDrawing
    {
        int frame = -1;
        double overlap = 0.0;
        int first = 0;
        int last = 2147483646;
        bool cutOff = false;
        bool piecesIntersect = false; // the drawing may not be cut as a whole
    };

    // The own copy: the drawing's pieces on its page, in cutting order,
    // written once and read once.
    void buildOwnCopy();
    void runJob(const JobDrawing &drawing, const QString &svgPath);
    void requestMachineList();
    void handleMachineList(const QString &replyText);
    void showOverlapHint(bool checked);
    void startAreaWorker();
    // Waits for the area worker, so that the own copy is not read by it any
    // more and the drawing length is known.
    void finishAreaWorker();
    double formLength(double shown) const;
    void enablePlot();
    bool convertSegments(const QJsonObject &record, FrameParameters parameters);
    void convertWholeDrawing(const JobDrawing &drawing, const QString &svgPath, const QJsonObject &record);
    void applyEndPosition();

    std::unique_ptr<UICut> ui;
    CSVGDocument *m_document;
    std::unique_ptr<CSVGDocument> m_ownCopy;
    QString m_name;
    QByteArray m_plotData;
    double m_area = 0.0;
    double m_drawingLength = 0.0;
    double m_materialWidth = 0.0;
    AbstractPlotter *m_plotter = nullptr;
    QPointer<ConsumptionArea> m_areaWorker;
    // The cut log of the running job, reported once it streamed successfully.
    QString m_jobArea;
    QString m_jobMachine;
};
