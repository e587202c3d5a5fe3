#pragma once
// Brotli streams of the embedded files: made at build time, decoded at run time.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace quorath {

// Compresses with the best quality and a 4 MiB window (22 bits); the error names the failure.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> brotli_compress(
    std::span<const std::uint8_t> bytes);

// Wraps bytes that are compressed already (PNG) in uncompressed meta-blocks followed by an
// empty final meta-block: for up to 64 KiB that is 3 header bytes, the bytes and 1 closing byte.
[[nodiscard]] std::vector<std::uint8_t> brotli_store(std::span<const std::uint8_t> bytes);

// Decodes one complete stream into a buffer first sized to the stream and grown as needed.
// Fails when the stream is malformed, truncated, or followed by further bytes.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> brotli_decompress(
    std::span<const std::uint8_t> stream);

} // namespace quorath
