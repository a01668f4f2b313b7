// The encoder that the control writes a rip through, whatever its format: each planned file is
// written by the format's writer and its checksums are taken from the audio as the writer
// accepts it, so nothing is read back from the disk to check it. The writing and the checksums
// run on threads of their own, behind the control's reads; a file's checksums are final once
// CloseFile returns, and the file is complete once Settle has returned after it (a FLAC file is
// encoded on a thread of its own after it is closed).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "automation/dispatchable.h"
#include "pelorin/audio_encoder.h"
#include "ripper/output/audio_format.h"
#include "ripper/output/audio_pipeline.h"
#include "ripper/output/file_tags.h"
#include "ripper/output/file_writer.h"
#include "ripper/output/guarded_writer.h"
#include "ripper/output/track_checksums.h"
#include "ripper/rip_plan.h"

namespace pelorin::ripper {

class RipOutput final : public automation::Dispatchable, public IAudioEncoderX {
 public:
  // The output of the format's writer, in this process; FLAC and MP3 files tagged in `style`.
  static std::shared_ptr<RipOutput> Create(const RipPlan& plan, AudioFormat format, const TagStyle& style = {});
  RipOutput(const RipPlan& plan, std::unique_ptr<FileWriter> writer);

  // What the writer took of the plan's file at `index`, the last time it was written; of a
  // file being written, only once it is closed (they may still be being taken then, and are
  // waited for).
  const TrackChecksums& Checksums(std::size_t index) const {
    pipeline_.AwaitChecksums();
    return checksums_.at(index);
  }
  // Why the last file could not be created or did not close well; empty otherwise. Asked once
  // the file is closed.
  const std::string& LastError() const;
  // Why the plan's file at `index` could not be created or written the last time it was tried;
  // empty when it was, or was never tried.
  const std::string& Problem(std::size_t index) const { return problems_.at(index); }

  // Waits until every file closed so far is finished; one that could not be has its problem
  // and no checksums, as a file whose writing failed.
  void Settle();

  HResult Initialize(VariantBool* pVal) override;
  HResult CreateFile(const std::string& FileName, VariantBool* pVal) override;
  HResult ProcessData(std::uintptr_t lpAudioData, std::int32_t DataLength, VariantBool* pVal) override;
  HResult CloseFile() override;
  HResult ShutDown() override;

  // The control reaches an encoder through its interface, never by name: nothing to dispatch.
  automation::HResult GetIDsOfNames(std::string_view name, automation::DispId& id) override;
  automation::HResult Invoke(automation::DispId id, std::uint16_t kind, std::span<const automation::Variant> args,
                             automation::Variant* result, automation::ExcepInfo* excepInfo,
                             std::uint32_t* argError) override;

 private:
  // Creates the file new, so that its writer never opens what was there before, a link least
  // of all; false, the system's reason in error_, when something else holds the name.
  bool MakeNew(const std::string& path);

  std::vector<PlannedFile> files_;
  std::map<std::string, std::size_t> byPath_;
  std::vector<TrackChecksums> checksums_;
  std::vector<std::string> problems_;
  std::unique_ptr<GuardedWriter> writer_;
  TrackChecksums* current_ = nullptr;  // of the open file
  std::size_t currentIndex_ = 0;       // of the open file, in the plan
  const ReadWindow* window_ = nullptr;  // of the open file: what of the delivery it keeps
  std::uint64_t delivered_ = 0;         // bytes the control handed over for the open file
  // A write of the open file failed and a ProcessData has said so.
  bool failureReported_ = false;
  std::string error_;
  // Declared after the writer, so that its threads are gone before the writer is.
  AudioPipeline pipeline_;
};

}  // namespace pelorin::ripper
