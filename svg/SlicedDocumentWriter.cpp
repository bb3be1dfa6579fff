#include "svg/SlicedDocumentWriter.h"

#include "svg/CSVGDocument.h"
#include "svg/DocumentWriter.h"
#include "geometry/MappedMemoryResource.h"

#include <QElapsedTimer>

#include <limits>

namespace {
// Elements written between two looks at the clock: a path of many curves takes
// tens of microseconds, a look at the clock a few hundredths of one.
constexpr int kElementsPerLook = 4;
// As DocumentWriter hands its pieces on: the same points, the same bytes.
constexpr int kPieceSize = 32768;

std::pmr::memory_resource *pieceMemory()
{
    static MappedMemoryResource memory;
    return &memory;
}
} // namespace

SlicedDocumentWriter::SlicedDocumentWriter(CSVGDocument &document) : m_document(document) {}

void SlicedDocumentWriter::begin()
{
    m_revision = m_document.contentRevision();
    m_drawing = m_document.drawingGeneration();
    m_stack.clear();
    m_names.clear();
    m_piece.clear();
    m_pieces.clear();
    addPiece(DocumentWriter::declaration().toUtf8());
    CSVGElement *root = m_document.rootElement();
    if (!root) {
        m_phase = Phase::Done;
        return;
    }
    // First the names in use over the tree (the root declares their namespaces).
    m_phase = Phase::Names;
    m_stack.push_back(Frame{root, -1, 0, 0});
}

bool SlicedDocumentWriter::stepNames()
{
    while (!m_stack.empty()) {
        Frame &top = m_stack.back();
        if (top.next < 0) {
            top.element->collectOwnPrefixedNames(m_names);
            top.next = 0;
            return true;
        }
        const QVector<CSVGElement *> &children = top.element->children();
        if (top.next < children.size()) {
            CSVGElement *child = children.at(top.next++);
            m_stack.push_back(Frame{child, -1, 0, 0});
            continue;
        }
        m_stack.pop_back();
    }
    return false;
}

void SlicedDocumentWriter::beginText()
{
    DocumentWriter::prepareRootFor(m_document, m_names);
    m_names.clear();
    m_phase = Phase::Text;
    m_piece.reserve(kPieceSize * 2);
    CSVGElement *root = m_document.rootElement();
    int childIndent = 0;
    if (root->writeOpening(m_piece, 0, childIndent))
        m_stack.push_back(Frame{root, 0, 0, childIndent});
}

void SlicedDocumentWriter::flush(bool always)
{
    if (!always && m_piece.size() < kPieceSize)
        return;
    addPiece(m_piece.toUtf8());
    m_piece.resize(0);
}

bool SlicedDocumentWriter::stepText()
{
    while (!m_stack.empty()) {
        Frame &top = m_stack.back();
        const QVector<CSVGElement *> &children = top.element->children();
        if (top.next < children.size()) {
            CSVGElement *child = children.at(top.next++);
            int childIndent = 0;
            if (child->writeOpening(m_piece, top.childIndent, childIndent)) {
                m_stack.push_back(Frame{child, 0, top.childIndent, childIndent});
            } else {
                flush(false);
            }
            return true;
        }
        top.element->writeClosing(m_piece, top.indent, top.childIndent);
        m_stack.pop_back();
        // A finished child: where the one-shot writer hands a piece on.
        if (!m_stack.empty())
            flush(false);
        return true;
    }
    return false;
}

bool SlicedDocumentWriter::writeFor(qint64 budgetNs)
{
    if (m_phase == Phase::Done)
        return true;
    if (m_phase == Phase::Start) {
        begin();
    } else if (m_document.contentRevision() != m_revision || m_document.drawingGeneration() != m_drawing) {
        ++m_restarts;
        begin();
    }
    QElapsedTimer clock;
    clock.start();
    // Nothing the walk does may enter ids; the slice leaves the table as it found it.
    DocumentIds &ids = m_document.ids();
    const bool registering = ids.isRegistrationOn();
    ids.setRegistrationOn(false);
    for (;;) {
        bool more = true;
        for (int i = 0; i < kElementsPerLook && more; ++i)
            more = m_phase == Phase::Names ? stepNames() : m_phase == Phase::Text ? stepText() : false;
        if (!more) {
            if (m_phase == Phase::Names) {
                beginText();
            } else if (m_phase == Phase::Text) {
                flush(true);
                m_phase = Phase::Done;
                break;
            } else {
                break;
            }
        }
        if (clock.nsecsElapsed() >= budgetNs)
            break;
    }
    ids.setRegistrationOn(registering);
    // Writing moved nothing the text says: what the next slice compares with.
    m_revision = m_document.contentRevision();
    return m_phase == Phase::Done;
}

void SlicedDocumentWriter::addPiece(const QByteArray &bytes)
{
    m_pieces.emplace_back(bytes.constData(), std::size_t(bytes.size()), pieceMemory());
}

SlicedDocumentWriter::Pieces SlicedDocumentWriter::takePieces()
{
    Pieces pieces;
    pieces.swap(m_pieces);
    return pieces;
}

QByteArray SlicedDocumentWriter::joined(const Pieces &pieces)
{
    qint64 size = 0;
    for (const std::pmr::string &piece : pieces)
        size += qint64(piece.size());
    QByteArray bytes;
    // Past what one block holds the text cannot be joined: no copy rather than a cut one.
    if (size > qint64(std::numeric_limits<int>::max()) - 64)
        return bytes;
    bytes.reserve(int(size));
    for (const std::pmr::string &piece : pieces)
        bytes.append(piece.data(), int(piece.size()));
    return bytes;
}

QByteArray SlicedDocumentWriter::takeUtf8()
{
    return joined(takePieces());
}
