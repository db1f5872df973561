// Where an archive's bytes go while it is written: a member's header is written before its data
// and completed once the data is known, so the output must allow going back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace ace {

class ArchiveOutput {
public:
    virtual ~ArchiveOutput() = default;
    virtual void Write(std::span<const std::uint8_t> bytes) = 0;
    virtual std::uint64_t Position() const = 0;
    // Replaces bytes already written at `offset`, leaving the position as it is.
    virtual void Overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
    // Drops everything from `offset` on; writing goes on from there.
    virtual void Truncate(std::uint64_t offset) = 0;
};

class VectorOutput final : public ArchiveOutput {
public:
    void Write(std::span<const std::uint8_t> bytes) override;
    std::uint64_t Position() const override { return bytes_.size(); }
    void Overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
    void Truncate(std::uint64_t offset) override { bytes_.resize(offset); }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

// A new host file, created (or emptied) on construction. Throws std::runtime_error on any failure.
class FileOutput final : public ArchiveOutput {
public:
    explicit FileOutput(const std::filesystem::path& path);
    ~FileOutput() override;
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    void Write(std::span<const std::uint8_t> bytes) override;
    std::uint64_t Position() const override { return position_; }
    void Overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
    void Truncate(std::uint64_t offset) override;
    // Closes the file; throws when the file could not be completed.
    void Close();

private:
    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);

    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t position_ = 0;
};

} // namespace ace
