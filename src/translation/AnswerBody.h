#pragma once

#include "translation/AnswerSink.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>

#include <cstdint>

// An answer body handed to an AnswerSink as it arrives, so that nothing but the sink holds it.
// The client refuses a length over its limit before the body starts.
struct AnswerBody {
    using value_type = AnswerSink*;

    class reader {
    public:
        template <bool isRequest, class Fields>
        reader(boost::beast::http::header<isRequest, Fields>&, value_type& body) : m_sink(body) {}

        void init(const boost::optional<std::uint64_t>& length, boost::system::error_code& ec) {
            if (length)
                m_sink->Expect(qint64(*length));
            ec = {};
        }

        template <class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence& buffers, boost::system::error_code& ec) {
            std::size_t total = 0;
            for (auto it = boost::asio::buffer_sequence_begin(buffers);
                 it != boost::asio::buffer_sequence_end(buffers); ++it) {
                const boost::asio::const_buffer buffer = *it;
                m_sink->Add(static_cast<const char*>(buffer.data()), qsizetype(buffer.size()));
                total += buffer.size();
            }
            ec = {};
            return total;
        }

        void finish(boost::system::error_code& ec) { ec = {}; }

    private:
        // Set into the message after the parser is made, before the body starts.
        value_type& m_sink;
    };
};
