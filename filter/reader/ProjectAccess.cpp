// The project file operations of the import control, on the drawing under the import lock.
#include <mutex>

#include "ImportControl.h"
#include "filter/project/ProjectLoadStatus.h"
#include "filter/project/ProjectXml.h"

ProjectLoadStatus ImportControl::LoadProject(uint8_t* buffer, uint32_t length)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (State() == Running) {
        ProjectLoadStatus busy;
        busy.result = ProjectLoadStatus::Busy;
        return busy;
    }
    return ProjectXml(domain_).LoadProject(buffer, length);
}

uint32_t ImportControl::SaveProject()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return State() == Running ? 0 : ProjectXml(domain_).SaveProject();
}

uint32_t ImportControl::FillProjectBuffer(uint8_t* buffer, uint32_t size)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return State() == Running ? 0 : ProjectXml(domain_).FillProjectBuffer(buffer, size);
}
