# Sourced by the end-to-end scripts. supported_adapter MACHINE_TOML: adds a display adapter the
# product's driver table lists as supported, so the Welcome page shows no warning.
supported_adapter() {
    cat >>"$1" <<'TOML'
[[pci.function]]
bus = 1
slot = 0
function = 0
vendor = 0x1002
device = 0x4754
class = 0x03
subclass = 0x00
command = 0x0007
TOML
}
