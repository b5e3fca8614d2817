#pragma once

#include "platform/notification_service.h"

#include <QList>

namespace orvelle::platform::testing {

// Records what the core asks of the notification service and delivers clicks on demand.
class FakeNotificationService : public NotificationService {
public:
    struct Shown {
        int id = 0;
        QString title;
        QString body;
        std::optional<QString> payload;
    };

    QCoro::Task<> initialize(ClickHandler onClick) override
    {
        ++initializeCount;
        if (failInitialize)
            throw std::runtime_error("the notification service refused to start");
        handler_ = std::move(onClick);
        co_return;
    }

    QCoro::Task<NotificationLaunch> launchDetails() override
    {
        ++launchQueryCount;
        NotificationLaunch answer = launch;  // QCoro moves from a co_returned lvalue
        co_return answer;
    }

    QCoro::Task<> show(int id, QString title, QString body, std::optional<QString> payload) override
    {
        if (unavailable)
            throw NotificationServiceUnavailable("no notification service on the session bus");
        if (failShow)
            throw std::runtime_error("notification service refused the request");
        shown.append({id, std::move(title), std::move(body), std::move(payload)});
        co_return;
    }

    // A click on the shown notification with this identifier, as the service would report it.
    void click(int id) const
    {
        for (const Shown& s : shown) {
            if (s.id == id && handler_)
                handler_(s.payload);
        }
    }
    // A click reported by the service with the given payload.
    void clickWithPayload(std::optional<QString> payload) const
    {
        if (handler_)
            handler_(std::move(payload));
    }

    QList<Shown> shown;
    NotificationLaunch launch;
    bool unavailable = false;
    bool failShow = false;
    bool failInitialize = false;
    int initializeCount = 0;
    int launchQueryCount = 0;

private:
    ClickHandler handler_;
};

}  // namespace orvelle::platform::testing
