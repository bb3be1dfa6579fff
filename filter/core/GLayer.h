#pragma once
#include <cstdint>
#include "FlatLayerRecord.h"

// One processing layer: a numbered set of machine parameters. The parameters are kept in
// the layout of the FLAT layer record; the laser enable words are held as the mask en_laser.
class GLayer {
public:
    GLayer();
    explicit GLayer(const FlatLayerRecord& record);
    GLayer(const GLayer& other);
    GLayer& operator=(const GLayer& other) { CopyFrom(other); return *this; }
    virtual ~GLayer();

    void CopyFrom(const GLayer& other);
    void Assign(const GLayer* other) { if (other) CopyFrom(*other); }
    // Writes the 1088-byte record when capacity allows; returns 1088.
    uint32_t WriteFlat(uint32_t capacity, uint8_t* buffer) const;

    uint32_t Id() const { return m_p.id; }
    void SetId(uint32_t v) { m_p.id = v; }
    uint32_t Prior() const { return m_p.prior; }
    void SetPrior(uint32_t v) { m_p.prior = v; }
    uint32_t Color() const { return m_p.color; }
    void SetColor(uint32_t v) { m_p.color = v; }
    uint32_t Process() const { return m_p.process; }
    void SetProcess(uint32_t v) { m_p.process = v; }
    uint32_t Visible() const { return m_p.visible; }
    void SetVisible(uint32_t v) { m_p.visible = v; }
    uint32_t Speed() const { return m_p.speed; }
    void SetSpeed(uint32_t v) { m_p.speed = v; }
    uint8_t LaserWay() const { return m_p.laser_way; }
    void SetLaserWay(uint8_t v) { m_p.laser_way = v; }
    uint32_t SamePower() const { return m_p.SamePower; }
    void SetSamePower(uint32_t v) { m_p.SamePower = v; }
    uint16_t EnLaser() const { return m_enLaser; }
    void SetEnLaser(uint16_t v) { m_enLaser = v; }
    uint32_t AutoLead() const { return m_autoLead; }
    void SetAutoLead(uint32_t v) { m_autoLead = v; }

    void SetLaserEnabled(uint32_t index, bool on);
    bool IsLaserEnabled(uint32_t index) const;
    void SetMaxPower(uint32_t index, uint32_t value);
    void SetMinPower(uint32_t index, uint32_t value);
    // With SamePower set every laser answers the first laser's powers.
    uint32_t GetMaxPower(uint32_t index) const;
    uint32_t GetMinPower(uint32_t index) const;
    uint32_t GetExtendValue(uint32_t index) const;
    void SetExtendValue(uint32_t index, uint32_t value);
    double GetExtendDouble(uint32_t index) const;
    void SetExtendDouble(uint32_t index, double value);
    // Copies the whole 256-unit name field.
    void GetName(char16_t* buffer, uint32_t size) const;
    void SetName(const char16_t* text);
    const char16_t* Name() const { return m_p.name; }

    // Every other parameter, by its record field name (the enable words are not used here).
    FlatLayerRecord& Params() { return m_p; }
    const FlatLayerRecord& Params() const { return m_p; }

private:
    FlatLayerRecord m_p;
    uint16_t m_enLaser = 15;
    uint32_t m_autoLead = 0;
    uint32_t m_reserved254 = 254;
};
