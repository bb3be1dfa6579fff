// The project file operations of the import control, on the drawing under the import lock.
#include <mutex>

#include "ImportControl.h"
#include "filter/project/ProjectLoadStatus.h"
#include "filter/project/ProjectXml.h"

// The mutex is held from the state test to the end of the load, so the three project operations
// exclude one another. During a running import the buffer is left unread.
ProjectLoadStatus ImportControl::LoadProject(uint8_t* buffer, uint32_t length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (State() == Running) {
        ProjectLoadStatus busy;
        busy.result = ProjectLoadStatus::Busy;
        return busy;
    }
    return ProjectXml(m_domain).LoadProject(buffer, length);
}

uint32_t ImportControl::SaveProject()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // With no status object to carry Busy, a running import is answered with 0.
    return State() == Running ? 0 : ProjectXml(m_domain).SaveProject();
}

uint32_t ImportControl::FillProjectBuffer(uint8_t* buffer, uint32_t size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return State() == Running ? 0 : ProjectXml(m_domain).FillProjectBuffer(buffer, size);
}
