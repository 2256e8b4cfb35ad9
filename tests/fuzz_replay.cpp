// A fuzz target's entry, built with the normal compiler, over its kept inputs: the target's own
// checks abort on a fault, and a target that stops compiling fails the build.
#include "support/corpus.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(FuzzReplay, KeptInputsPassTheTargetsChecks) {
  plantora::testing::for_each_corpus_input(PLANTORA_FUZZ_CORPUS, [](const std::string& bytes) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  });
}
