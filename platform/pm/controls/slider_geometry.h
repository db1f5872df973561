// Where a horizontal slider's shaft and arm are, in pixels.
#pragma once

namespace pm {

struct SliderGeometry {
    static constexpr int ArmWidth = 10;
    static constexpr int ShaftBreadth = 8;
    int cx = 0;
    int cy = 0;

    // The arm's centre travels from the shaft's first pixel to its last.
    int ShaftLength() const { return cx > ArmWidth ? cx - ArmWidth : 1; }
    int ShaftLeft() const { return ArmWidth / 2; }
    int ShaftBottom() const { return (cy - ShaftBreadth) / 2; }
    // The pixel of the shaft an arm position stands on, kept on the shaft.
    int ArmCentre(int position) const {
        int p = position < 0 ? 0 : (position >= ShaftLength() ? ShaftLength() - 1 : position);
        return ShaftLeft() + p;
    }
};

} // namespace pm
