// The remote-control byte stream: cut into frames by the codec, fed in pieces whose
// size the first byte chooses, and every frame's payload read as the protocol
// message its command id selects (requests and replies alike, as both ends read them).
#include "remote/FrameCodec.h"
#include "FuzzSupport.h"
#include "veltraRemote.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <memory>
#include <vector>

namespace {

// Every message type of the protocol, in file order.
const std::vector<const google::protobuf::Message *> &prototypes()
{
    static const std::vector<const google::protobuf::Message *> all = [] {
        std::vector<const google::protobuf::Message *> out;
        const google::protobuf::FileDescriptor *file = Veltra::VeltraRspHead::descriptor()->file();
        google::protobuf::MessageFactory *factory = google::protobuf::MessageFactory::generated_factory();
        for (int i = 0; i < file->message_type_count(); ++i)
            out.push_back(factory->GetPrototype(file->message_type(i)));
        return out;
    }();
    return all;
}

void readPayload(const VELTRA_HEAD &head, const QByteArray &payload)
{
    const auto &all = prototypes();
    // The message a command id names, and the reply head every reply begins with.
    const std::size_t pick = std::size_t(quint32(head.commandId)) % all.size();
    for (const google::protobuf::Message *prototype : {all[pick], all[(pick + 1) % all.size()], all[0]}) {
        std::unique_ptr<google::protobuf::Message> message(prototype->New());
        if (message->ParseFromArray(payload.constData(), payload.size())) {
            // A message read back encodes within the size it reports.
            const std::string bytes = message->SerializeAsString();
            FUZZ_CHECK(bytes.size() == message->ByteSizeLong());
        }
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int piece = 1 + data[0] % 64;
    FrameCodec codec;
    codec.setMaxPayload(1 << 16);
    qint64 fed = 0;
    qint64 handed = 0;
    for (size_t at = 1; at < size; at += size_t(piece)) {
        const size_t n = std::min(size - at, size_t(piece));
        codec.append(reinterpret_cast<const char *>(data + at), qint64(n));
        fed += qint64(n);
        while (true) {
            VELTRA_HEAD head;
            QByteArray payload;
            const FrameCodec::Result result = codec.takeFrame(&head, &payload);
            if (result == FrameCodec::NeedMore)
                break;
            if (result == FrameCodec::OutOfStep) {
                FUZZ_CHECK(codec.bufferedBytes() == 0 && !codec.lastError().isEmpty());
                handed = fed; // what was buffered is dropped
                break;
            }
            FUZZ_CHECK(head.hasMagic() && head.length == payload.size() && head.length <= codec.maxPayloadSize());
            handed += RemoteFrameFormat::HeaderSize + payload.size();
            readPayload(head, payload);
        }
        // Nothing is lost or invented: the buffer holds exactly what was not handed out.
        FUZZ_CHECK(codec.bufferedBytes() == fed - handed);
    }
    return 0;
}
