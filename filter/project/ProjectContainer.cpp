// The project file container: header, scrambled body, load and save (members of ProjectXml).
#include <cstdint>
#include <cstring>

#include "filter/core/GDomain.h"
#include "filter/core/GGraph.h"
#include "filter/core/GLayer.h"
#include "filter/core/SXmlDoc.h"
#include "ProjectFormat.h"
#include "ProjectLoadStatus.h"
#include "ProjectXml.h"

namespace {
// The byte this library scrambles with. Other writers may use another one: the
// reader learns it from the body's byte-order mark.
constexpr uint8_t kScrambleByte = projectformat::kScrambleByte;

uint8_t ScrambleByteOf(const uint8_t* body, uint32_t length)
{
    if (length >= 3) {
        const uint8_t key = body[0] ^ 0xEF;
        if ((body[1] ^ key) == 0xBB && (body[2] ^ key) == 0xBF)
            return key;
    }
    return kScrambleByte;
}

} // namespace

ProjectXml::ProjectXml(GDomain& domain)
    : m_domain(domain), m_readDoc(domain.ReadDocument()), m_writeDoc(domain.WriteDocument())
{
}

int32_t ProjectXml::CheckProjectHeader(uint8_t* buffer, const uint32_t* lengthPtr)
{
    if (!buffer || !lengthPtr)
        return 0;
    const uint32_t length = *lengthPtr;
    if (length < projectformat::kMagicLength || std::memcmp(buffer, projectformat::kMagic, projectformat::kMagicLength) != 0)
        return 0;
    const uint32_t header = projectformat::kHeaderLength;
    if (length > header) {
        const uint8_t key = ScrambleByteOf(buffer + header, length - header);
        for (uint32_t i = header; i < length; ++i)
            buffer[i - header] = buffer[i] ^ key;
    }
    if (length >= header)
        std::memset(buffer + length - header, 0, header);
    return 1;
}

ProjectLoadStatus ProjectXml::LoadProject(uint8_t* buffer, uint32_t length)
{
    ProjectLoadStatus status;
    if (!buffer)
        return status;
    m_projectTally = ProjectCounts();
    const bool matched = CheckProjectHeader(buffer, &length) != 0;
    // A buffer of 17 to 19 bytes with the magic holds an empty body.
    const uint32_t body = matched ? (length > projectformat::kHeaderLength ? length - projectformat::kHeaderLength : 0)
                                  : length;
    if (body >= 4)
        m_readDoc.Parse(reinterpret_cast<const char*>(buffer), body);
    const SXmlElem* top = m_readDoc.FindChild("tolvandrix");
    ReadLayerList(m_readDoc.Root());
    ReadGroupList(m_readDoc.Root());
    // A parse that stopped early, or groups nested deeper than a save writes, leave
    // objects out: the drawing holds what was read, and the host is told.
    if (body >= 4 && top) {
        const bool whole = m_readDoc.ParsedWhole() && !m_projectTally.tooDeep;
        status.result = whole ? ProjectLoadStatus::Loaded : ProjectLoadStatus::Malformed;
    }
    status.skipped = m_projectTally.skipped;
    status.refused = m_projectTally.refused;
    return status;
}

uint32_t ProjectXml::SaveProject()
{
    m_writeDoc.Clear();
    m_writeDoc = m_readDoc;
    // Without a root element the drawing would be saved without its layers and objects.
    if (!m_writeDoc.FindChild("tolvandrix"))
        m_writeDoc.AddElement("tolvandrix", "", SXmlElem::Element);
    m_projectTally.tooDeep = false;
    WriteLayerList(m_writeDoc.Root());
    WriteGroupList(m_writeDoc.Root());
    if (m_projectTally.tooDeep)
        return 0;
    const uint64_t need = uint64_t(m_writeDoc.Serialize(nullptr, 0)) + projectformat::kHeaderLength;
    return need > UINT32_MAX || need < 3 + projectformat::kHeaderLength ? 0 : uint32_t(need);
}

uint32_t ProjectXml::FillProjectBuffer(uint8_t* buffer, uint32_t size)
{
    const uint64_t need = uint64_t(m_writeDoc.Serialize(nullptr, 0)) + projectformat::kHeaderLength;
    if (!buffer || need > size)
        return 0;
    std::memset(buffer, 0, size);
    const uint32_t header = projectformat::kHeaderLength;
    m_writeDoc.Serialize(reinterpret_cast<char*>(buffer + header), size - header);
    for (uint64_t i = header; i < need; ++i)
        buffer[i] ^= kScrambleByte;
    std::memcpy(buffer, projectformat::kMagic, projectformat::kMagicLength);
    return uint32_t(need);
}

void ProjectXml::ApplyLayerColour(GGraph* graph) const
{
    if (!graph)
        return;
    if (GDomain::LayerPosition p = m_domain.LayerById(graph->LayerId()))
        graph->SetColor((*p)->Color());
}
