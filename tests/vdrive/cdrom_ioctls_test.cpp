// The node's ioctls against a virtual drive in this process: what a program built against the
// kernel's headers gets back, compared with the disc itself.
#include "vdrive/cdrom_ioctls.h"

#include <gtest/gtest.h>
#include <linux/cdrom.h>
#include <scsi/sg.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "emulator/drive/virtual_drive.h"

namespace pelorin::vdrive {
namespace {

using emulator::DiscImage;

// Track 1 at 0, track 2 at 1200 after a pregap of 150 with copy permitted, a data track in a second session.
std::shared_ptr<const DiscImage> TwoSessionDisc() {
  return DiscImage::Synthetic({.tracks = {{.frames = 900},
                                          {.frames = 600, .copyPermitted = true, .pregapFrames = 150},
                                          {.frames = 500, .data = true, .session = 2}},
                               .seed = 3,
                               .metadata = {.catalog = "4006381333931"}});
}

std::vector<std::uint8_t> DiscBytes(const DiscImage& disc, std::int32_t lba, std::int32_t frames) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(frames) * CD_FRAMESIZE_RAW);
  disc.ReadStream(std::int64_t{lba} * CD_FRAMESIZE_RAW, bytes.data(), bytes.size());
  return bytes;
}

TEST(CdromIoctls, TableOfContentsEntriesMatchTheDisc) {
  const auto disc = TwoSessionDisc();
  emulator::VirtualDrive drive(disc);
  cdrom_tochdr header{};
  ASSERT_EQ(NodeIoctl(drive, CDROMREADTOCHDR, &header).value, 0);
  EXPECT_EQ(header.cdth_trk0, 1);
  EXPECT_EQ(header.cdth_trk1, 3);

  struct Case {
    std::uint8_t track;
    std::int32_t lba;
    std::uint8_t control;
  };
  const auto& tracks = disc->Tracks();
  const Case cases[] = {{1, tracks[0].start, 0x0},
                        {2, tracks[1].start, 0x2},
                        {3, tracks[2].start, 0x4},
                        {CDROM_LEADOUT, disc->LeadOut(), 0x4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.track));
    cdrom_tocentry lba{};
    lba.cdte_track = c.track;
    lba.cdte_format = CDROM_LBA;
    ASSERT_EQ(NodeIoctl(drive, CDROMREADTOCENTRY, &lba).value, 0);
    EXPECT_EQ(lba.cdte_addr.lba, c.lba);
    EXPECT_EQ(lba.cdte_ctrl, c.control);
    EXPECT_EQ(lba.cdte_adr, 1);
    cdrom_tocentry msf{};
    msf.cdte_track = c.track;
    msf.cdte_format = CDROM_MSF;
    ASSERT_EQ(NodeIoctl(drive, CDROMREADTOCENTRY, &msf).value, 0);
    const std::int32_t address = c.lba + CD_MSF_OFFSET;
    EXPECT_EQ(msf.cdte_addr.msf.minute, address / (60 * CD_FRAMES));
    EXPECT_EQ(msf.cdte_addr.msf.second, address / CD_FRAMES % 60);
    EXPECT_EQ(msf.cdte_addr.msf.frame, address % CD_FRAMES);
  }
  cdrom_tocentry missing{};
  missing.cdte_track = 9;
  missing.cdte_format = CDROM_LBA;
  EXPECT_EQ(NodeIoctl(drive, CDROMREADTOCENTRY, &missing).error, EIO);
}

TEST(CdromIoctls, StatusFollowsTheTrayAndTheTracks) {
  struct Case {
    emulator::TrayState tray;
    bool audioOnly;
    int drive;
    int disc;
  };
  const Case cases[] = {{emulator::TrayState::Loaded, true, CDS_DISC_OK, CDS_AUDIO},
                        {emulator::TrayState::Loaded, false, CDS_DISC_OK, CDS_MIXED},
                        {emulator::TrayState::Empty, true, CDS_NO_DISC, CDS_NO_DISC},
                        {emulator::TrayState::Open, true, CDS_TRAY_OPEN, CDS_TRAY_OPEN}};
  for (const Case& c : cases) {
    emulator::FaultPlan faults;
    faults.tray = c.tray;
    auto disc = c.audioOnly ? DiscImage::Synthetic({.tracks = {{.frames = 300}}}) : TwoSessionDisc();
    emulator::VirtualDrive drive(disc, {}, faults);
    EXPECT_EQ(NodeIoctl(drive, CDROM_DRIVE_STATUS, reinterpret_cast<void*>(CDSL_CURRENT)).value, c.drive);
    EXPECT_EQ(NodeIoctl(drive, CDROM_DISC_STATUS, nullptr).value, c.disc);
  }
}

TEST(CdromIoctls, ReadAudioDeliversTheDiscsFrames) {
  const auto disc = TwoSessionDisc();
  emulator::VirtualDrive drive(disc);
  std::vector<std::uint8_t> buffer(CD_FRAMES * CD_FRAMESIZE_RAW);
  cdrom_read_audio request{};
  request.addr_format = CDROM_MSF;
  request.addr.msf = {0, 3, 10};  // LBA 85
  request.nframes = CD_FRAMES;
  request.buf = buffer.data();
  ASSERT_EQ(NodeIoctl(drive, CDROMREADAUDIO, &request).value, 0);
  EXPECT_EQ(buffer, DiscBytes(*disc, 85, CD_FRAMES));

  request.nframes = CD_FRAMES + 1;  // the driver reads at most a second a call
  EXPECT_EQ(NodeIoctl(drive, CDROMREADAUDIO, &request).error, EINVAL);
  request.addr_format = CDROM_LBA;
  request.addr.lba = disc->LeadOut();
  request.nframes = 1;
  EXPECT_EQ(NodeIoctl(drive, CDROMREADAUDIO, &request).error, EIO);
}

TEST(CdromIoctls, SgIoCarriesTheProgramsBlockStatusAndSense) {
  const auto disc = TwoSessionDisc();
  emulator::VirtualDrive drive(disc);
  std::vector<std::uint8_t> buffer(2 * CD_FRAMESIZE_RAW);
  std::uint8_t sense[32] = {};
  std::uint8_t readCd[12] = {0xBE, 0, 0, 0, 0x01, 0x00, 0, 0, 2, 0x10, 0, 0};  // frames 256 and 257
  sg_io_hdr_t header{};
  header.interface_id = 'S';
  header.cmd_len = sizeof readCd;
  header.cmdp = readCd;
  header.dxfer_direction = SG_DXFER_FROM_DEV;
  header.dxferp = buffer.data();
  header.dxfer_len = static_cast<unsigned>(buffer.size());
  header.sbp = sense;
  header.mx_sb_len = sizeof sense;
  ASSERT_EQ(NodeIoctl(drive, SG_IO, &header).value, 0);
  EXPECT_EQ(header.status, 0);
  EXPECT_EQ(header.resid, 0);
  EXPECT_EQ(header.info & SG_INFO_OK_MASK, SG_INFO_OK);
  EXPECT_EQ(buffer, DiscBytes(*disc, 256, 2));

  // The session gap cannot be read: CHECK CONDITION 05/21/00 comes back in the header, not as
  // a failed call, and nothing was transferred.
  const std::int32_t gap = disc->Tracks()[1].end + 10;
  readCd[2] = static_cast<std::uint8_t>(gap >> 24);
  readCd[3] = static_cast<std::uint8_t>(gap >> 16);
  readCd[4] = static_cast<std::uint8_t>(gap >> 8);
  readCd[5] = static_cast<std::uint8_t>(gap);
  ASSERT_EQ(NodeIoctl(drive, SG_IO, &header).value, 0);
  EXPECT_EQ(header.status, 0x02);
  EXPECT_EQ(header.masked_status, 0x01);
  EXPECT_EQ(header.driver_status, 0x08);
  EXPECT_EQ(header.sb_len_wr, 18);
  EXPECT_EQ(sense[2], 0x05);
  EXPECT_EQ(sense[12], 0x21);
  EXPECT_EQ(header.resid, static_cast<int>(buffer.size()));
  EXPECT_EQ(header.info & SG_INFO_CHECK, SG_INFO_CHECK);

  // cdparanoia asks with a wrong interface id: a device that has SG_IO answers EINVAL.
  header.interface_id = 'A';
  EXPECT_EQ(NodeIoctl(drive, SG_IO, &header).error, EINVAL);
}

TEST(CdromIoctls, SendPacketFailsTheCallWhenTheCommandFails) {
  emulator::VirtualDrive drive(TwoSessionDisc());
  struct Case {
    std::uint8_t opcode;
    int error;
    std::uint8_t key;
    std::uint8_t asc;
  };
  // INQUIRY works; an unknown command is "not supported"; PAUSE without a play is an I/O error.
  const Case cases[] = {{0x12, 0, 0, 0}, {0xFF, EOPNOTSUPP, 0x05, 0x20}, {0x4B, EIO, 0x05, 0x2C}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.opcode));
    std::uint8_t reply[36] = {};
    request_sense sense{};
    cdrom_generic_command command{};
    command.cmd[0] = c.opcode;
    command.cmd[4] = c.opcode == 0x12 ? sizeof reply : 0;
    command.buffer = reply;
    command.buflen = c.opcode == 0x12 ? sizeof reply : 0;
    command.data_direction = c.opcode == 0x12 ? CGC_DATA_READ : CGC_DATA_NONE;
    command.sense = &sense;
    const IoctlResult result = NodeIoctl(drive, CDROM_SEND_PACKET, &command);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(sense.sense_key, c.key);
    EXPECT_EQ(sense.asc, c.asc);
    if (c.error == 0) {
      EXPECT_EQ(std::memcmp(reply + 8, "PELORIN ", 8), 0);
    }
  }
}

TEST(CdromIoctls, SessionsCatalogueAndPositionComeFromTheDisc) {
  const auto disc = TwoSessionDisc();
  emulator::VirtualDrive drive(disc);
  cdrom_multisession session{};
  session.addr_format = CDROM_LBA;
  ASSERT_EQ(NodeIoctl(drive, CDROMMULTISESSION, &session).value, 0);
  EXPECT_EQ(session.addr.lba, disc->Tracks()[2].start);
  EXPECT_EQ(session.xa_flag, 1);

  cdrom_mcn mcn{};
  ASSERT_EQ(NodeIoctl(drive, CDROM_GET_MCN, &mcn).value, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(mcn.medium_catalog_number), "4006381333931");

  cdrom_subchnl position{};
  position.cdsc_format = CDROM_MSF;
  ASSERT_EQ(NodeIoctl(drive, CDROMSUBCHNL, &position).value, 0);
  EXPECT_EQ(position.cdsc_audiostatus, CDROM_AUDIO_NO_STATUS);
  EXPECT_EQ(position.cdsc_trk, 1);

  const int capability = NodeIoctl(drive, CDROM_GET_CAPABILITY, nullptr).value;
  for (const int bit : {CDC_PLAY_AUDIO, CDC_MULTI_SESSION, CDC_LOCK, CDC_OPEN_TRAY, CDC_CLOSE_TRAY, CDC_GENERIC_PACKET}) {
    EXPECT_NE(capability & bit, 0) << bit;
  }
  EXPECT_EQ(capability & (CDC_CD_R | CDC_DVD), 0);
  EXPECT_EQ(NodeIoctl(drive, 0x5401 /* TCGETS */, nullptr).error, ENOTTY);
}

}  // namespace
}  // namespace pelorin::vdrive
