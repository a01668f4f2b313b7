// Linux-only body: the structures come from the kernel's own headers, so that a program built
// against them and this file agree on every byte.
#include "vdrive/cdrom_ioctls.h"

#include <linux/cdrom.h>
#include <scsi/scsi.h>
#include <scsi/sg.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace pelorin::vdrive {
namespace {

using platform::ScsiDevice;
using platform::ScsiExchange;

// The version the block layer's SG_IO reports for a CD device, as programs check it.
constexpr int kSgVersion = 30527;
constexpr std::uint32_t kSenseBufferBytes = sizeof(struct request_sense);

IoctlResult Value(int value) { return {value, 0}; }
IoctlResult Failure(int error) { return {-1, error}; }

struct Sent {
  ScsiExchange exchange;
  bool Good() const { return exchange.status == platform::kScsiStatusGood; }
  std::uint8_t Key() const { return exchange.senseLength > 2 ? exchange.sense[2] & 0x0F : 0; }
  std::uint8_t Asc() const { return exchange.senseLength > 12 ? exchange.sense[12] : 0; }
  std::uint8_t Ascq() const { return exchange.senseLength > 13 ? exchange.sense[13] : 0; }
  int Errno() const { return ErrnoOfSense(exchange.sense, exchange.senseLength); }
};

// One command block, zero-padded to the length its operation code group has.
Sent Send(ScsiDevice& drive, std::initializer_list<std::uint8_t> bytes, void* data = nullptr,
          std::uint32_t length = 0, bool dataOut = false) {
  std::array<std::uint8_t, 16> cdb{};
  std::copy(bytes.begin(), bytes.end(), cdb.begin());
  Sent sent;
  const std::uint8_t group = static_cast<std::uint8_t>(cdb[0] >> 5);
  sent.exchange.cdb = cdb.data();
  sent.exchange.cdbLength = group == 0 ? 6 : (group == 5 ? 12 : 10);
  sent.exchange.data = static_cast<std::uint8_t*>(data);
  sent.exchange.dataLength = data == nullptr ? 0 : length;
  sent.exchange.dataOut = dataOut;
  drive.Execute(sent.exchange);
  sent.exchange.cdb = nullptr;
  return sent;
}

IoctlResult Done(const Sent& sent) { return sent.Good() ? Value(0) : Failure(sent.Errno()); }

std::uint8_t B(unsigned value) { return static_cast<std::uint8_t>(value); }

std::int32_t Be32(const std::uint8_t* p) {
  return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                   (std::uint32_t{p[2]} << 8) | p[3]);
}

void SetAddress(cdrom_addr& address, std::uint8_t format, const std::uint8_t* field) {
  if (format == CDROM_MSF) {
    address.msf.minute = field[1];
    address.msf.second = field[2];
    address.msf.frame = field[3];
  } else {
    address.lba = Be32(field);
  }
}

std::int32_t LbaOf(const cdrom_addr& address, std::uint8_t format) {
  if (format == CDROM_MSF) {
    return (address.msf.minute * 60 + address.msf.second) * CD_FRAMES + address.msf.frame - CD_MSF_OFFSET;
  }
  return address.lba;
}

// SG_IO as the block layer runs it on a CD device: the program's own block, status and sense.
IoctlResult SgIo(ScsiDevice& drive, sg_io_hdr_t& header) {
  // Programs probe for SG_IO with a wrong interface id and take EINVAL as "supported".
  if (header.interface_id != 'S') return Failure(EINVAL);
  if (header.cmd_len == 0 || header.cmd_len > 16 || header.cmdp == nullptr) return Failure(EINVAL);
  // Scatter-gather lists are left to real devices: no program of the kind sends them to a CD.
  if (header.iovec_count != 0) return Failure(EINVAL);
  std::array<std::uint8_t, 16> cdb{};
  std::memcpy(cdb.data(), header.cmdp, header.cmd_len);
  ScsiExchange exchange;
  exchange.cdb = cdb.data();
  exchange.cdbLength = header.cmd_len;
  const bool none = header.dxfer_direction == SG_DXFER_NONE || header.dxfer_len == 0 || header.dxferp == nullptr;
  exchange.data = none ? nullptr : static_cast<std::uint8_t*>(header.dxferp);
  exchange.dataLength = none ? 0 : header.dxfer_len;
  exchange.dataOut = header.dxfer_direction == SG_DXFER_TO_DEV;
  exchange.timeoutSeconds = header.timeout / 1000u;
  drive.Execute(exchange);

  header.status = exchange.status;
  header.masked_status = static_cast<unsigned char>((exchange.status >> 1) & 0x7F);
  header.msg_status = 0;
  header.host_status = 0;
  header.driver_status = 0;
  header.sb_len_wr = 0;
  if (exchange.status != platform::kScsiStatusGood && exchange.senseLength > 0) {
    const auto length = std::min<unsigned>(exchange.senseLength, header.mx_sb_len);
    if (header.sbp != nullptr && length > 0) std::memcpy(header.sbp, exchange.sense, length);
    header.sb_len_wr = static_cast<unsigned char>(length);
    header.driver_status = 0x08;  // DRIVER_SENSE: sense data came back
  }
  header.resid = static_cast<int>(exchange.dataLength - std::min(exchange.transferred, exchange.dataLength));
  header.duration = 0;
  header.info = exchange.status == platform::kScsiStatusGood ? SG_INFO_OK : SG_INFO_CHECK;
  return Value(0);
}

// CDROM_SEND_PACKET: the CD-ROM driver's own pass-through, 12 bytes of command block. A command
// that fails fails the call, with the sense copied out.
IoctlResult SendPacket(ScsiDevice& drive, cdrom_generic_command& command) {
  ScsiExchange exchange;
  exchange.cdb = command.cmd;
  exchange.cdbLength = CDROM_PACKET_SIZE;
  const bool none = command.data_direction == CGC_DATA_NONE || command.buflen == 0 || command.buffer == nullptr;
  exchange.data = none ? nullptr : command.buffer;
  exchange.dataLength = none ? 0 : command.buflen;
  exchange.dataOut = command.data_direction == CGC_DATA_WRITE;
  exchange.timeoutSeconds = static_cast<std::uint32_t>(command.timeout / 1000);
  drive.Execute(exchange);
  if (command.sense != nullptr) {
    std::array<std::uint8_t, kSenseBufferBytes> sense{};
    if (exchange.status != platform::kScsiStatusGood) {
      std::memcpy(sense.data(), exchange.sense, std::min<std::size_t>(exchange.senseLength, sense.size()));
    }
    std::memcpy(command.sense, sense.data(), sense.size());
  }
  if (exchange.status == platform::kScsiStatusGood) {
    command.stat = 0;
    return Value(0);
  }
  const int error = ErrnoOfSense(exchange.sense, exchange.senseLength);
  command.stat = -error;
  return Failure(error);
}

IoctlResult TocHeader(ScsiDevice& drive, cdrom_tochdr& header) {
  std::array<std::uint8_t, 12> reply{};
  const Sent sent = Send(drive, {0x43, 0, 0, 0, 0, 0, 0, 0, B(reply.size())}, reply.data(), reply.size());
  if (!sent.Good()) return Failure(sent.Errno());
  header.cdth_trk0 = reply[2];
  header.cdth_trk1 = reply[3];
  return Value(0);
}

IoctlResult TocEntry(ScsiDevice& drive, cdrom_tocentry& entry) {
  if (entry.cdte_format != CDROM_MSF && entry.cdte_format != CDROM_LBA) return Failure(EINVAL);
  std::array<std::uint8_t, 12> reply{};
  const std::uint8_t msf = entry.cdte_format == CDROM_MSF ? 0x02 : 0x00;
  const Sent sent =
      Send(drive, {0x43, msf, 0, 0, 0, 0, entry.cdte_track, 0, B(reply.size())}, reply.data(), reply.size());
  if (!sent.Good()) return Failure(sent.Errno());
  // The drive answers with the first track at or after the one asked for; the driver wants that one.
  if (reply[6] != entry.cdte_track) return Failure(EINVAL);
  entry.cdte_adr = (reply[5] >> 4) & 0x0F;
  entry.cdte_ctrl = reply[5] & 0x0F;
  entry.cdte_datamode = (entry.cdte_ctrl & CDROM_DATA_TRACK) != 0 ? 1 : 0;
  SetAddress(entry.cdte_addr, entry.cdte_format, &reply[8]);
  return Value(0);
}

IoctlResult DriveStatus(ScsiDevice& drive) {
  const Sent sent = Send(drive, {0x00});
  if (sent.Good()) return Value(CDS_DISC_OK);
  if (sent.Key() == 0x02 && sent.Asc() == 0x3A) return Value(sent.Ascq() == 0x02 ? CDS_TRAY_OPEN : CDS_NO_DISC);
  return Value(CDS_DRIVE_NOT_READY);
}

// As the CD-ROM driver decides it: from the drive's status, then the kinds of track in the TOC.
IoctlResult DiscStatus(ScsiDevice& drive) {
  const IoctlResult status = DriveStatus(drive);
  if (status.value != CDS_DISC_OK) return status;
  std::array<std::uint8_t, 4 + 8 * 100> toc{};
  const Sent sent = Send(drive, {0x43, 0, 0, 0, 0, 0, 1, B(toc.size() >> 8), B(toc.size() & 0xFF)}, toc.data(),
                         toc.size());
  if (!sent.Good()) return Value(CDS_NO_INFO);
  const std::size_t length = std::min<std::size_t>(((toc[0] << 8) | toc[1]) + 2u, toc.size());
  int audio = 0;
  int data = 0;
  for (std::size_t at = 4; at + 8 <= length; at += 8) {
    if (toc[at + 2] == CDROM_LEADOUT) continue;
    ((toc[at + 1] & CDROM_DATA_TRACK) != 0 ? data : audio) += 1;
  }
  if (audio > 0) return Value(data == 0 ? CDS_AUDIO : CDS_MIXED);
  return Value(data > 0 ? CDS_DATA_1 : CDS_NO_INFO);
}

// The driver's mask of what the drive can do, from the capabilities page as it reads it.
IoctlResult Capability(ScsiDevice& drive) {
  std::array<std::uint8_t, 8 + 32> reply{};
  const Sent sent = Send(drive, {0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0, B(reply.size())}, reply.data(), reply.size());
  int capability = CDC_SELECT_SPEED | CDC_MEDIA_CHANGED | CDC_DRIVE_STATUS | CDC_GENERIC_PACKET | CDC_RESET;
  const std::uint8_t* page = nullptr;
  if (sent.Good()) {
    page = &reply[8];
  } else {
    std::array<std::uint8_t, 4 + 32> shortReply{};
    const Sent six = Send(drive, {0x1A, 0x08, 0x2A, 0, B(shortReply.size())}, shortReply.data(), shortReply.size());
    if (six.Good()) {
      std::copy(shortReply.begin(), shortReply.end(), reply.begin());
      page = &reply[4];
    }
  }
  if (page == nullptr || (page[0] & 0x3F) != 0x2A) return Value(capability);
  if ((page[3] & 0x01) != 0) capability |= CDC_CD_R;
  if ((page[3] & 0x02) != 0) capability |= CDC_CD_RW;
  if ((page[2] & 0x08) != 0) capability |= CDC_DVD;
  if ((page[3] & 0x10) != 0) capability |= CDC_DVD_R;
  if ((page[2] & 0x20) != 0 || (page[3] & 0x20) != 0) capability |= CDC_DVD_RAM;
  if ((page[4] & 0x01) != 0) capability |= CDC_PLAY_AUDIO;
  if ((page[4] & 0x40) != 0) capability |= CDC_MULTI_SESSION;
  if ((page[5] & 0x40) != 0) capability |= CDC_MCN;
  if ((page[6] & 0x01) != 0) capability |= CDC_LOCK;
  if ((page[6] & 0x08) != 0) capability |= CDC_OPEN_TRAY;
  const int mechanism = page[6] >> 5;
  if ((page[6] & 0x08) != 0 && mechanism != 0) capability |= CDC_CLOSE_TRAY;  // a caddy cannot pull itself in
  if (mechanism >= 4) capability |= CDC_SELECT_DISC;
  return Value(capability);
}

IoctlResult Multisession(ScsiDevice& drive, cdrom_multisession& info) {
  if (info.addr_format != CDROM_MSF && info.addr_format != CDROM_LBA) return Failure(EINVAL);
  std::array<std::uint8_t, 12> reply{};
  const Sent sent = Send(drive, {0x43, 0, 1, 0, 0, 0, 0, 0, B(reply.size())}, reply.data(), reply.size());
  if (!sent.Good()) return Failure(sent.Errno());
  std::int32_t lba = Be32(&reply[8]);
  // A disc of one session reports no later session to mount from.
  info.xa_flag = reply[3] > 1 ? 1 : 0;
  if (reply[3] <= 1) lba = 0;
  if (info.addr_format == CDROM_MSF) {
    const std::int32_t address = lba + CD_MSF_OFFSET;
    info.addr.msf.minute = B(address / (60 * CD_FRAMES));
    info.addr.msf.second = B(address / CD_FRAMES % 60);
    info.addr.msf.frame = B(address % CD_FRAMES);
  } else {
    info.addr.lba = lba;
  }
  return Value(0);
}

// CDROMREADAUDIO: raw CD-DA frames through READ CD, as the driver reads them, at most a second
// of audio a call.
IoctlResult ReadAudio(ScsiDevice& drive, cdrom_read_audio& request) {
  if (request.addr_format != CDROM_MSF && request.addr_format != CDROM_LBA) return Failure(EINVAL);
  if (request.nframes < 1 || request.nframes > CD_FRAMES || request.buf == nullptr) return Failure(EINVAL);
  const std::int32_t lba = LbaOf(request.addr, request.addr_format);
  if (lba < 0) return Failure(EINVAL);
  const auto frames = static_cast<std::uint32_t>(request.nframes);
  const std::uint32_t length = frames * CD_FRAMESIZE_RAW;
  const auto read = [&](std::uint8_t sectorType) {
    return Send(drive, {0xBE, sectorType, B(lba >> 24), B(lba >> 16), B(lba >> 8), B(lba), B(frames >> 16),
                        B(frames >> 8), B(frames), 0xF8, 0, 0},
                request.buf, length);
  };
  Sent sent = read(0x04);
  // A drive that does not take the CD-DA sector type in READ CD may still read the frames as "any".
  if (!sent.Good() && sent.Key() == 0x05 && sent.Asc() == 0x24) sent = read(0x00);
  return Done(sent);
}

IoctlResult SubChannel(ScsiDevice& drive, cdrom_subchnl& position) {
  if (position.cdsc_format != CDROM_MSF && position.cdsc_format != CDROM_LBA) return Failure(EINVAL);
  std::array<std::uint8_t, 16> reply{};
  const std::uint8_t msf = position.cdsc_format == CDROM_MSF ? 0x02 : 0x00;
  const Sent sent = Send(drive, {0x42, msf, 0x40, 0x01, 0, 0, 0, 0, B(reply.size())}, reply.data(), reply.size());
  if (!sent.Good()) return Failure(sent.Errno());
  position.cdsc_audiostatus = reply[1];
  position.cdsc_adr = (reply[5] >> 4) & 0x0F;
  position.cdsc_ctrl = reply[5] & 0x0F;
  position.cdsc_trk = reply[6];
  position.cdsc_ind = reply[7];
  SetAddress(position.cdsc_absaddr, position.cdsc_format, &reply[8]);
  SetAddress(position.cdsc_reladdr, position.cdsc_format, &reply[12]);
  return Value(0);
}

IoctlResult CatalogueNumber(ScsiDevice& drive, cdrom_mcn& mcn) {
  std::array<std::uint8_t, 24> reply{};
  const Sent sent = Send(drive, {0x42, 0, 0x40, 0x02, 0, 0, 0, 0, B(reply.size())}, reply.data(), reply.size());
  if (!sent.Good()) return Failure(sent.Errno());
  std::memset(mcn.medium_catalog_number, 0, sizeof mcn.medium_catalog_number);
  if ((reply[8] & 0x80) != 0) std::memcpy(mcn.medium_catalog_number, &reply[9], 13);
  return Value(0);
}

IoctlResult PlayMsf(ScsiDevice& drive, const cdrom_msf& range) {
  const std::int32_t start = (range.cdmsf_min0 * 60 + range.cdmsf_sec0) * CD_FRAMES + range.cdmsf_frame0 - CD_MSF_OFFSET;
  const std::int32_t end = (range.cdmsf_min1 * 60 + range.cdmsf_sec1) * CD_FRAMES + range.cdmsf_frame1 - CD_MSF_OFFSET;
  if (start < 0 || end < start) return Failure(EINVAL);
  const std::int32_t count = end - start;
  return Done(Send(drive, {0xA5, 0, B(start >> 24), B(start >> 16), B(start >> 8), B(start), B(count >> 24),
                           B(count >> 16), B(count >> 8), B(count), 0, 0}));
}

IoctlResult SelectSpeed(ScsiDevice& drive, unsigned long speed) {
  // 0 asks for the fastest; otherwise a multiple of single speed, 176.4 kB/s each.
  const unsigned kbps = speed == 0 ? 0xFFFFu : static_cast<unsigned>(std::min<unsigned long>(speed * 177, 0xFFFE));
  return Done(Send(drive, {0xBB, 0, B(kbps >> 8), B(kbps), 0xFF, 0xFF}));
}

template <typename T>
T* As(void* arg) {
  return static_cast<T*>(arg);
}

}  // namespace

int ErrnoOfSense(const std::uint8_t* sense, std::uint8_t senseLength) {
  const std::uint8_t key = senseLength > 2 ? sense[2] & 0x0F : 0;
  const std::uint8_t asc = senseLength > 12 ? sense[12] : 0;
  const std::uint8_t ascq = senseLength > 13 ? sense[13] : 0;
  if (key == 0x02 || key == 0x06) return ENOMEDIUM;
  if (key == 0x05 && asc == 0x20 && ascq == 0x00) return EOPNOTSUPP;
  return EIO;
}

IoctlResult NodeIoctl(ScsiDevice& drive, unsigned long request, void* arg) {
  switch (request) {
    case SG_IO: return arg == nullptr ? Failure(EFAULT) : SgIo(drive, *As<sg_io_hdr_t>(arg));
    case CDROM_SEND_PACKET:
      return arg == nullptr ? Failure(EFAULT) : SendPacket(drive, *As<cdrom_generic_command>(arg));
    case SG_GET_VERSION_NUM:
      if (arg == nullptr) return Failure(EFAULT);
      *As<int>(arg) = kSgVersion;
      return Value(0);
    case SG_GET_TIMEOUT: return Value(60 * 100);  // in ticks of the driver's clock
    case SG_SET_TIMEOUT:
    case SG_SET_RESERVED_SIZE: return Value(0);
    case SG_GET_RESERVED_SIZE:
      if (arg == nullptr) return Failure(EFAULT);
      *As<int>(arg) = 64 * 1024;
      return Value(0);
    case SG_EMULATED_HOST:
      if (arg == nullptr) return Failure(EFAULT);
      *As<int>(arg) = 0;
      return Value(0);
    case SCSI_IOCTL_GET_IDLUN:
      // Host 0, channel 0, target 0, LUN 0: the drive is alone on its bus.
      if (arg == nullptr) return Failure(EFAULT);
      std::memset(arg, 0, 2 * sizeof(int));
      return Value(0);
    case SCSI_IOCTL_GET_BUS_NUMBER:
      if (arg == nullptr) return Failure(EFAULT);
      *As<int>(arg) = 0;
      return Value(0);
    case CDROMREADTOCHDR:
      return arg == nullptr ? Failure(EFAULT) : TocHeader(drive, *As<cdrom_tochdr>(arg));
    case CDROMREADTOCENTRY:
      return arg == nullptr ? Failure(EFAULT) : TocEntry(drive, *As<cdrom_tocentry>(arg));
    case CDROM_DRIVE_STATUS: return DriveStatus(drive);
    case CDROM_DISC_STATUS: return DiscStatus(drive);
    case CDROM_GET_CAPABILITY: return Capability(drive);
    case CDROMMULTISESSION:
      return arg == nullptr ? Failure(EFAULT) : Multisession(drive, *As<cdrom_multisession>(arg));
    case CDROMREADAUDIO:
      return arg == nullptr ? Failure(EFAULT) : ReadAudio(drive, *As<cdrom_read_audio>(arg));
    case CDROMSUBCHNL:
      return arg == nullptr ? Failure(EFAULT) : SubChannel(drive, *As<cdrom_subchnl>(arg));
    case CDROM_GET_MCN:
      return arg == nullptr ? Failure(EFAULT) : CatalogueNumber(drive, *As<cdrom_mcn>(arg));
    case CDROM_MEDIA_CHANGED: return Value(0);
    case CDROM_SELECT_SPEED: return SelectSpeed(drive, reinterpret_cast<unsigned long>(arg));
    case CDROM_LOCKDOOR: return Done(Send(drive, {0x1E, 0, 0, 0, B(arg != nullptr ? 1 : 0)}));
    case CDROMSTART: return Done(Send(drive, {0x1B, 0, 0, 0, 0x01}));
    case CDROMSTOP: return Done(Send(drive, {0x1B, 0, 0, 0, 0x00}));
    case CDROMEJECT: return Done(Send(drive, {0x1B, 0, 0, 0, 0x02}));
    case CDROMCLOSETRAY: return Done(Send(drive, {0x1B, 0, 0, 0, 0x03}));
    case CDROMPAUSE: return Done(Send(drive, {0x4B, 0, 0, 0, 0, 0, 0, 0, 0x00}));
    case CDROMRESUME: return Done(Send(drive, {0x4B, 0, 0, 0, 0, 0, 0, 0, 0x01}));
    case CDROMPLAYMSF:
      return arg == nullptr ? Failure(EFAULT) : PlayMsf(drive, *As<cdrom_msf>(arg));
    // Driver options are the kernel's business and change nothing the drive does.
    case CDROM_SET_OPTIONS:
    case CDROM_CLEAR_OPTIONS:
    case CDROM_DEBUG: return Value(0);
    default: return Failure(ENOTTY);
  }
}

}  // namespace pelorin::vdrive
