// Writes a series of values in (0,1) twice: as a data file with one double
// variable X, and as bytes (each value times 256, cut) for ent. The values
// come from splitmix64, or with "randu" from RANDU, the multiplier 65539
// modulo 2^31, a generator known to fail such tests.
//   Usage: make_series COUNT SEED DATA_FILE BYTE_FILE [randu]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void put16(unsigned char* b, int at, std::int16_t v) { std::memcpy(b + at, &v, 2); }
void put32(unsigned char* b, int at, std::int32_t v) { std::memcpy(b + at, &v, 4); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: make_series COUNT SEED DATA_FILE BYTE_FILE [randu]\n");
    return 2;
  }
  const bool randu = argc == 6 && std::strcmp(argv[5], "randu") == 0;
  const long count = std::strtol(argv[1], nullptr, 10);
  std::uint64_t state = std::strtoull(argv[2], nullptr, 10);
  std::FILE* data = std::fopen(argv[3], "wb");
  std::FILE* bytes = std::fopen(argv[4], "wb");
  if (!data || !bytes || count <= 0 || count > 0x7FFFFFFF) {
    std::fprintf(stderr, "make_series: cannot write the files\n");
    return 1;
  }
  unsigned char header[64] = {};
  std::memcpy(header, "MELTA 77K DATA", 14);
  put16(header, 16, 8);   // record length
  put16(header, 18, 1);   // descriptor slots
  put16(header, 20, 1);   // variables in use
  put32(header, 22, static_cast<std::int32_t>(count));
  put16(header, 26, 8);   // name field
  put16(header, 28, 8);   // information length
  put32(header, 34, 64);  // text lines (none)
  put32(header, 38, 64);  // descriptors
  put32(header, 42, 80);  // records
  const unsigned char descriptor[16] = {0, 0, 8, 0, '8', 'A', '-', ' ', 'X', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::fwrite(header, 1, sizeof header, data);
  std::fwrite(descriptor, 1, sizeof descriptor, data);
  std::vector<double> values(1 << 16);
  std::vector<unsigned char> octets(values.size());
  for (long done = 0; done < count;) {
    const long n = count - done < static_cast<long>(values.size()) ? count - done : static_cast<long>(values.size());
    for (long i = 0; i < n; ++i) {
      if (randu) {
        // An odd seed below 2^31.
        state = ((state | 1) * 65539) & 0x7FFFFFFF;
        values[i] = static_cast<double>(state) / 2147483648.0;
        octets[i] = static_cast<unsigned char>(values[i] * 256);
        continue;
      }
      state += 0x9E3779B97F4A7C15ull;
      std::uint64_t z = state;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      z ^= z >> 31;
      values[i] = (static_cast<double>(z >> 11) + 0.5) / 9007199254740992.0;
      octets[i] = static_cast<unsigned char>(values[i] * 256);
    }
    std::fwrite(values.data(), sizeof(double), static_cast<std::size_t>(n), data);
    std::fwrite(octets.data(), 1, static_cast<std::size_t>(n), bytes);
    done += n;
  }
  const bool ok = std::fclose(data) == 0 && std::fclose(bytes) == 0;
  return ok ? 0 : 1;
}
