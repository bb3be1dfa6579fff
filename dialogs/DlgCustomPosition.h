#pragma once

#include <QDialog>
#include <QJsonArray>

class CSVGDocument;
class QTableWidget;

// The editor of a drawing's custom positions: Chinese and English names and a colour per row.
class DlgCustomPosition : public QDialog
{
    Q_OBJECT
public:
    explicit DlgCustomPosition(QWidget *parent = nullptr);
    ~DlgCustomPosition() override;

    void setDocument(CSVGDocument *document);
    // One object per row; a row read from the drawing keeps its id, a new row
    // gets the next id from 10000 on that no other row holds.
    QJsonArray positions() const;

    QTableWidget *table() const;

public slots:
    void addRow();
    void deleteRows();

private:
    struct Form;
    void appendRow(const QString &name, const QString &englishName, const QColor &colour, const QString &id);
    void chooseColor(int row, int column);

    Form *ui;
    CSVGDocument *m_document = nullptr;
};
